#pragma once
// The user's help (the user's part of README.md, see resources/help): F1 and
// Help > Tarvik Help open the installed HTML page in the browser; without a
// page or a browser the help is shown in a window of the program.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>

class QTextBrowser;

namespace tarvik::ui {

// Where the HTML page may be, for a program in programDir: the build tree's
// help folder first, then the installed share/tarvik/help.
QStringList HelpPageCandidates(const QString& programDir);
// The first candidate that exists (empty when none does).
QString FindHelpPage(const QString& programDir);
// The help as markdown: the installed file when there is one, otherwise the
// copy built into the program.
QString HelpMarkdown(const QString& programDir);

// A window that shows the help's markdown, links opening outside; pictures
// are looked for in pictureFolders.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(const QString& markdown, const QStringList& pictureFolders = {}, QWidget* parent = nullptr);
    QTextBrowser* Browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};

// Opens the help: the HTML page through openUrl when there is a page and it
// opens, otherwise a HelpWindow (returned; nullptr when the browser took it).
// openUrl stands in for QDesktopServices::openUrl in tests.
HelpWindow* ShowHelp(QWidget* parent, const QString& programDir, const std::function<bool(const QUrl&)>& openUrl = {});

} // namespace tarvik::ui
