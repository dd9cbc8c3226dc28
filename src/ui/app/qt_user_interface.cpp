/*
 * Answers the program's requests for message boxes, file and folder choices, credentials, the wait
 * cursor and web pages with Qt dialogs and calls. The callers speak in byte strings and Win32
 * style flags, which are turned into Qt's types on the way in and back on the way out. The Qt work
 * goes through RunOnGuiThread, so a request may come from a worker thread. The lambdas write their
 * answer into the caller's locals by reference, so RunOnGuiThread must not return before the
 * lambda has ended.
 */
#include "ui/app/qt_user_interface.h"

#include "ui/base/gui_thread.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvik::ui {

namespace {

// Maps each byte to the character of the same number, so byte 0xE9 becomes é. The length is passed
// along, so a zero byte does not cut the text short.
QString Latin1(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QMessageBox::StandardButtons ButtonsOf(unsigned flags)
{
    // The low four bits choose the buttons and the next four the icon, so one value carries both:
    // with the Win32 values, MB_YESNO | MB_ICONQUESTION is 0x24, giving 4 here and 0x20 in IconOf.
    // An unlisted button set gets a lone OK.
    switch (flags & 0xF) {
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}

} // namespace

// Reads widget state, so it is called inside the lambdas on the GUI thread. The result is null
// when no parent is set and no window is active; the dialog then opens without an owner.
QWidget* QtUserInterface::Parent() const
{
    if (m_parent)
        return m_parent->window();
    return QApplication::activeWindow();
}

int QtUserInterface::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    int answer = IDCANCEL;
    RunOnGuiThread([&] {
        QMessageBox box(IconOf(flags), Latin1(caption.empty() ? std::string("Tarvik") : caption), Latin1(text),
                        ButtonsOf(flags), Parent());
        // Without this Qt guesses the format, and text that looks like HTML would be rendered
        // instead of shown as written.
        box.setTextFormat(Qt::PlainText);
        answer = AnswerOf(box.exec());
        if ((flags & 0xF) == MB_OK)
            answer = IDOK;
    });
    return answer;
}

std::optional<std::string> QtUserInterface::AskSaveFileName(const std::string& defaultExtension,
                                                            const std::string& defaultName, const std::string& filter)
{
    std::optional<std::string> result;
    RunOnGuiThread([&] {
        // The old filter form "Text|*.ext|" becomes Qt's "Text (*.ext)".
        QString qtFilter;
        // "Web pages|*.htm;*.html|" splits into two parts and becomes "Web pages (*.htm *.html)";
        // further pairs are joined with ";;". A last part without a partner is left out.
        const QStringList parts = Latin1(filter).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (int i = 0; i + 1 < parts.size(); i += 2)
            qtFilter += (qtFilter.isEmpty() ? QString() : QStringLiteral(";;")) + parts[i] + QStringLiteral(" (")
                + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QStringLiteral(")");
        // A filter with no bar at all is taken to be in Qt's form already and passed on unchanged.
        if (qtFilter.isEmpty() && !filter.empty() && filter.find('|') == std::string::npos)
            qtFilter = Latin1(filter);
        QFileDialog dialog(Parent(), QStringLiteral("Save As"), QString(), qtFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt adds this suffix when the typed name has none, so ".cla" turns "clan" into
        // "clan.cla".
        dialog.setDefaultSuffix(Latin1(defaultExtension).remove(QLatin1Char('.')));
        dialog.selectFile(Latin1(defaultName));
        // Cancelling leaves result empty. The path goes back in the system's local encoding, not
        // in Latin-1 like the texts, so that it can be used to open the file.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            result = dialog.selectedFiles().first().toLocal8Bit().toStdString();
    });
    return result;
}

std::optional<std::string> QtUserInterface::AskFolder(const std::string& title, const std::string& start)
{
    std::optional<std::string> result;
    RunOnGuiThread([&] {
        const QString dir =
            QFileDialog::getExistingDirectory(Parent(), Latin1(title), QString::fromLocal8Bit(start.c_str()));
        // Qt reports a cancelled folder dialog as an empty string, which becomes no result here.
        if (!dir.isEmpty())
            result = dir.toLocal8Bit().toStdString();
    });
    return result;
}

std::optional<Credentials> QtUserInterface::AskCredentials(const std::string& url, const std::string& realm)
{
    std::optional<Credentials> result;
    RunOnGuiThread([&] {
        // Lives on the stack and owns the widgets below: they are made without a parent and
        // adopted through the layouts, so they go when the dialog does.
        QDialog dialog(Parent());
        dialog.setWindowTitle(QStringLiteral("Password Required"));
        auto* layout = new QVBoxLayout(&dialog);
        // The realm is shown in brackets and quotes, as in ("Staff"), and left out when empty.
        auto* intro = new QLabel(
            QStringLiteral("The page %1 asks for a user name and password%2.")
                .arg(Latin1(url), realm.empty() ? QString() : QStringLiteral(" (\"%1\")").arg(Latin1(realm))));
        intro->setWordWrap(true);
        intro->setTextFormat(Qt::PlainText);
        layout->addWidget(intro);
        auto* form = new QFormLayout;
        auto* user = new QLineEdit;
        auto* password = new QLineEdit;
        password->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("&User name:"), user);
        form->addRow(QStringLiteral("&Password:"), password);
        layout->addLayout(form);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        // OK with both fields empty still returns credentials; no result means the dialog was
        // cancelled or closed.
        if (dialog.exec() == QDialog::Accepted)
            result = Credentials{user->text().toLatin1().toStdString(), password->text().toLatin1().toStdString()};
    });
    return result;
}

void QtUserInterface::BeginWaitCursor()
{
    // Qt keeps override cursors on a stack, so nested waits need one EndWaitCursor for each call.
    RunOnGuiThread([] { QGuiApplication::setOverrideCursor(Qt::WaitCursor); });
}

void QtUserInterface::EndWaitCursor()
{
    RunOnGuiThread([] {
        // An end without a begin finds no override cursor and does nothing.
        if (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    });
}

bool QtUserInterface::OpenUrl(const std::string& url)
{
    bool ok = false;
    // fromUserInput also accepts an address typed without a scheme. True means that the desktop
    // took the request, not that the page has loaded.
    RunOnGuiThread([&] { ok = QDesktopServices::openUrl(QUrl::fromUserInput(Latin1(url))); });
    return ok;
}

bool QtUserInterface::StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& directory)
{
    // Starting a program needs no window: the console way is the same.
    return ConsoleUserInterface().StartProgram(program, arguments, directory);
}

} // namespace tarvik::ui
