#pragma once
// MainWindow: the program's only top-level window. Menus, keys, the control
// pad, the status bar and four panes (category tree, main list, players,
// rules) in nested splitters. Routes commands (active pane first, then the
// frame's own handlers; an item nobody handles is greyed), keeps the clan
// document's file (new, open, save, recent files) and carries the core's
// progress reports to the control pad.

#include "data/clan_document.h"
#include "platform/main_frame_link.h"

#include <QMainWindow>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace tarvik::ui {

class MainListView;
class FilterBar;
class ControlPad;
class DocumentFiles;
class RecordListView;
class CategoryTree;

class MainWindow : public QMainWindow, public MainFrameLink {
    Q_OBJECT
public:
    // withPing: the ICMP echo service could be opened at start.
    explicit MainWindow(ClanDocument* doc, bool withPing = true, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The size and place of a new frame for a screen of w x h (the
    // maximised client area): three quarters centred from 1000 pixels wide
    // on, else the whole screen.
    static QRect InitialGeometry(int screenWidth, int screenHeight);

    // MainFrameLink: callable from any thread; runs on the GUI thread.
    void ShowStatus(const std::string& text) override;
    void ClearStatus() override;
    void SetStepCount(unsigned steps) override;
    void SetProgressPos(int pos) override;
    void EndRefresh() override;
    ClanDocument* ActiveDocument() override { return m_doc; }

    // Whether the main window still exists (workers end when it does not).
    static bool MainWindowExists();

    // Commands.
    void RunCommand(int id);
    bool IsCommandEnabled(int id) const;
    void SetCommandHandler(int id, std::function<void()> handler);
    QAction* Action(int id) const;
    void UpdateCommandStates();
    // The pane that last had the keyboard focus (the main list at start).
    QWidget* ActivePane() const { return m_activePane; }
    void SetActivePane(QWidget* pane);

    // Document file.
    bool OpenDocumentFile(const QString& path);
    void NewDocument();
    bool SaveDocument();
    bool SaveDocumentAs();
    bool SaveModified(); // the save-changes question; false when cancelled
    QString DocumentPath() const;
    QStringList RecentFiles() const;
    void AddRecentFile(const QString& path);
    // " (demo)" and the like, after the title.
    void SetTitleSuffix(const QString& suffix);
    void UpdateTitle();

    // Switches every view to mode, as a tab or tree choice does.
    void SetViewMode(int mode);

    MainListView* MainList() const { return m_view; }
    FilterBar* Filters() const { return m_filterBar; }
    CategoryTree* Tree() const { return m_tree; }
    ControlPad* Pad() const { return m_pad; }
    RecordListView* PlayersPane() const { return m_players; }
    RecordListView* RulesPane() const { return m_rules; }
    QToolBar* PadBar() const { return m_padBar; }
    void SetDetailPanes(RecordListView* players, RecordListView* rules);
    QSplitter* OuterSplitter() const { return m_outer; }

    // One line in the status bar that stays until the next prompt.
    void SetIdleMessage(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildPanes();
    void FitTreeWidth();
    void RestoreLayout();
    void SaveLayout() const;
    void BuildMenus();
    void BuildKeys();
    QAction* MakeAction(int id, const QString& text, const QString& prompt, const QKeySequence& key = {});
    void OnRefreshToggled(bool on);
    void OnGo();
    void OnFocusChanged(QWidget* now);
    void RebuildRecentMenu();
    void AfterDocumentChanged();
    void RunDeleteOrAdd(int id);

    ClanDocument* m_doc;
    bool m_withPing;
    std::unique_ptr<DocumentFiles> m_files;
    QString m_titleSuffix;
    MainListView* m_view = nullptr;
    FilterBar* m_filterBar = nullptr;
    CategoryTree* m_tree = nullptr;
    RecordListView* m_players = nullptr;
    RecordListView* m_rules = nullptr;
    QSplitter* m_outer = nullptr;
    QSplitter* m_right = nullptr;
    QSplitter* m_bottom = nullptr;
    ControlPad* m_pad = nullptr;
    QToolBar* m_padBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentAnchor = nullptr;
    QList<QAction*> m_recentActions;
    QWidget* m_activePane = nullptr;
    QString m_idleMessage;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
};

} // namespace tarvik::ui
