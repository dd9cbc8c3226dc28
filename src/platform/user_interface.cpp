/*
 * Keeps the process-wide pointer to the active user interface, which starts at a console version
 * that answers without waiting for input. UI reads the pointer and SetUserInterface swaps it
 * atomically. The swap does not extend lifetimes, so an installed object must outlive all use of
 * it.
 */
#include "platform/user_interface.h"

#include <QProcess>
#include <QStringList>
#include <atomic>
#include <cstdio>

namespace tarvik {

namespace {
ConsoleUserInterface g_console;
std::atomic<UserInterface*> g_ui{&g_console};
} // namespace

UserInterface& UI()
{
    return *g_ui.load();
}

UserInterface* SetUserInterface(UserInterface* ui)
{
    // exchange returns the old pointer in the same step, so a caller can put it back later; it is
    // not null, since null is replaced here.
    return g_ui.exchange(ui ? ui : &g_console);
}

int ConsoleUserInterface::MessageBox(const std::string& text, const std::string&, unsigned flags)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    // The low four bits hold the button set and the icon bits lie above: MB_YESNO with
    // MB_ICONQUESTION is 0x24, masked to 0x4, which gives IDNO.
    const unsigned buttons = flags & 0xF;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
        return buttons == MB_YESNO ? IDNO : IDCANCEL;
    return buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
}

std::optional<std::string> ConsoleUserInterface::AskSaveFileName(const std::string&, const std::string&,
                                                                 const std::string&)
{
    return std::nullopt;
}

std::optional<std::string> ConsoleUserInterface::AskFolder(const std::string&, const std::string&)
{
    return std::nullopt;
}

std::optional<Credentials> ConsoleUserInterface::AskCredentials(const std::string&, const std::string&)
{
    return std::nullopt;
}

bool ConsoleUserInterface::OpenUrl(const std::string& url)
{
    // True means that xdg-open was started, not that a page was shown.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(url.c_str())});
}

bool ConsoleUserInterface::StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                                        const std::string& directory)
{
    // Arguments travel as a list without a shell, so spaces in them need no quoting.
    QStringList args;
    for (const auto& a : arguments)
        args << QString::fromLocal8Bit(a.c_str());
    return QProcess::startDetached(QString::fromLocal8Bit(program.c_str()), args,
                                   QString::fromLocal8Bit(directory.c_str()));
}

} // namespace tarvik
