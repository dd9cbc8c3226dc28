/*
 * Opens the help page outside the program when it can, and otherwise shows markdown in a window.
 * The text is looked for beside the possible HTML pages, then in the program's resources, and ends
 * in a fixed message, so the window has something to show. A guarded pointer remembers the open
 * window between calls.
 */
#include "ui/dialogs/help_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tarvik::ui {

namespace {

QString ReadText(const QString& path)
{
    // A file that cannot be opened gives the same empty text as an empty file, and HelpMarkdown
    // passes over both.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// One help window at a time; a second F1 brings it forward.
QPointer<HelpWindow> g_window;

} // namespace

QStringList HelpPageCandidates(const QString& programDir)
{
    // For /opt/x/bin these are /opt/x/bin/help/README.html and
    // /opt/x/share/tarvik/help/README.html, since cleanPath resolves the "..".
    const QDir dir(programDir);
    return {QDir::cleanPath(dir.filePath(QStringLiteral("help/README.html"))),
            QDir::cleanPath(dir.filePath(QStringLiteral("../share/tarvik/help/README.html")))};
}

QString FindHelpPage(const QString& programDir)
{
    for (const QString& path : HelpPageCandidates(programDir))
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

QString HelpMarkdown(const QString& programDir)
{
    for (const QString& page : HelpPageCandidates(programDir)) {
        QString path = page;
        path.replace(QStringLiteral("README.html"), QStringLiteral("README.md"));
        const QString text = ReadText(path);
        if (!text.isEmpty())
            return text;
    }
    const QString builtIn = ReadText(QStringLiteral(":/help/README.md"));
    if (!builtIn.isEmpty())
        return builtIn;
    return QStringLiteral("# Tarvik\n\nThe help was not found with this copy of the program.\n");
}

HelpWindow::HelpWindow(const QString& markdown, const QStringList& pictureFolders, QWidget* parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Tarvik Help"));
    setObjectName(QStringLiteral("helpWindow"));
    // Closing deletes the window, which also clears g_window, so the next ShowHelp builds a new
    // one.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser->setOpenExternalLinks(true);
    m_browser->setAccessibleName(QStringLiteral("Tarvik Help"));
    // Set before the text, so relative picture names can be resolved when it is laid out.
    m_browser->setSearchPaths(pictureFolders);
    m_browser->setMarkdown(markdown);
    layout->addWidget(m_browser);
    QSize size(820, 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.9);
    resize(size);
}

HelpWindow* ShowHelp(QWidget* parent, const QString& programDir, const std::function<bool(const QUrl&)>& openUrl)
{
    const QString page = FindHelpPage(programDir);
    if (!page.isEmpty()) {
        const QUrl url = QUrl::fromLocalFile(page);
        // A false result from the opener is not the end: control falls through to the program's
        // own window.
        if (openUrl ? openUrl(url) : QDesktopServices::openUrl(url))
            return nullptr;
    }
    // Parent, folders and text matter only when the window is created; an open one keeps what it
    // has.
    if (!g_window) {
        QStringList folders;
        for (const QString& candidate : HelpPageCandidates(programDir))
            folders << QFileInfo(candidate).path();
        g_window = new HelpWindow(HelpMarkdown(programDir), folders, parent);
    }
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return g_window;
}

} // namespace tarvik::ui
