/*
 * Builds the main window and routes its commands. Items of the menu table, keys, control pad
 * buttons and requests from the main list meet in RunCommand, which asks IsCommandEnabled and then
 * lets the list, a built-in case or a registered handler do the work. The answer depends on the
 * active pane, the current tab, the document's fetching flag and the handlers, so
 * UpdateCommandStates runs again after pane and tab changes and before a menu opens. File work
 * goes to DocumentFiles, whose hooks come back here to stop the refresh and restart the views.
 * Progress calls reach the control pad through RunOnGuiThread.
 */
#include "ui/frame/main_window.h"

#include "platform/settings_store.h"
#include "platform/user_interface.h"
#include "ui/base/artwork.h"
#include "ui/base/command_ids.h"
#include "ui/base/gui_thread.h"
#include "ui/base/window_presence.h"
#include "ui/frame/category_tree.h"
#include "ui/frame/control_pad.h"
#include "ui/frame/document_files.h"
#include "ui/frame/menu_table.h"
#include "ui/frame/recent_file_list.h"
#include "ui/views/filter_bar.h"
#include "ui/views/main_list_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik::ui {

namespace {

// The ids that belong to the main list: they work only while it is the
// active pane.
const std::set<int>& ViewCommands()
{
    static const std::set<int> ids{ID_REFRESH_ALL, ID_UPDATE_SELECTED, ID_ADD_TO_FREQUENT, ID_PROPERTY,
                                   ID_SELECT_ALL,  ID_FILE_PRINT,      ID_SEARCH};
    return ids;
}

QString Prompt(const char* text)
{
    // The part after the first line break, if there is one, is dropped, so the status tip stays on
    // a single line.
    const QString s = QString::fromLatin1(text);
    return s.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

bool MainWindow::MainWindowExists()
{
    // The ui:: qualifier is needed: without it the name would find this static member and the
    // function would call itself.
    return ui::MainWindowExists();
}

// From a width of 1000 up, the window takes three quarters of each side and is centred: 1920 x
// 1080 gives 1440 x 810 at (240, 135). A narrower screen is filled completely. The position counts
// from (0, 0), so the caller adds the origin of the available area.
QRect MainWindow::InitialGeometry(int screenWidth, int screenHeight)
{
    if (screenWidth >= 1000) {
        const int height = int(screenHeight * 0.75);
        const int width = int(screenWidth * 0.75);
        const int y = (height * 100 / 75 - height) / 2;
        const int x = (width * 100 / 75 - width) / 2;
        return QRect(x, y, width, height);
    }
    return QRect(0, 0, screenWidth, screenHeight);
}

MainWindow::MainWindow(ClanDocument* doc, bool withPing, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_withPing(withPing)
{
    // The hooks are given by position, in the order beforeChange, afterChange, pathChanged,
    // alreadyOpen; reordering the fields of Hooks would silently swap them. They read m_view and
    // the menus only when called, so DocumentFiles can be made before those exist.
    m_files = std::make_unique<DocumentFiles>(doc, this,
                                              DocumentFiles::Hooks{
                                                  [this] { m_view->StopRefresh(); },
                                                  [this] { AfterDocumentChanged(); },
                                                  [this] {
                                                      RebuildRecentMenu();
                                                      UpdateTitle();
                                                  },
                                                  [this] {
                                                      raise();
                                                      activateWindow();
                                                  },
                                              });
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    const QRect geometry = InitialGeometry(avail.width(), avail.height());
    resize(geometry.size());
    if (avail.width() >= 1000)
        move(avail.topLeft() + geometry.topLeft());

    // Status bar: the message pane. The platform gives a program no reliable
    // way to read the lock keys, so there are no CAP/NUM/SCRL indicators.
    statusBar()->showMessage(QStringLiteral("Ready"));
    // Qt sends an empty text when a temporary message, such as a menu's status tip, goes away; the
    // idle message then comes back. Showing it sends the signal again, but with a text that is not
    // empty, so this does not loop.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->showMessage(m_idleMessage.isEmpty() ? QStringLiteral("Ready") : m_idleMessage);
    });

    m_pad = new ControlPad;
    m_padBar = new QToolBar(QStringLiteral("Master ControlPad"), this);
    m_padBar->setObjectName(QStringLiteral("controlPadBar"));
    m_padBar->setAllowedAreas(Qt::TopToolBarArea);
    m_padBar->setFloatable(true);
    m_padBar->setMovable(true);
    m_padBar->addWidget(m_pad);
    addToolBar(Qt::TopToolBarArea, m_padBar);

    // The order matters. BuildMenus connects to m_padBar, so the tool bar must exist, and
    // BuildKeys adds its keys to actions that BuildMenus has already put in m_actions. The
    // connections further down need the list that BuildPanes makes.
    BuildPanes();
    BuildMenus();
    BuildKeys();

    connect(m_pad, &ControlPad::commandRequested, this, [this](int id) {
        switch (id) {
        case IDC_OPTIONS: RunCommand(ID_OPTIONS); break;
        case IDC_MESSENGER: RunCommand(ID_MESSENGER); break;
        case IDC_ADD: RunCommand(ID_EDIT_ADD); break;
        case IDC_DELETE: RunCommand(ID_EDIT_DEL); break;
        case IDC_GO: OnGo(); break;
        default: break;
        }
    });
    connect(m_pad, &ControlPad::tabChangedByUser, this, [this](int tab) {
        if (m_doc)
            m_doc->UpdateAllViews(nullptr, tab, nullptr);
        UpdateCommandStates();
    });
    connect(m_pad, &ControlPad::refreshToggled, this, &MainWindow::OnRefreshToggled);
    connect(m_pad, &ControlPad::gameChanged, this, &MainWindow::UpdateCommandStates);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });

    m_view->SetDocument(m_doc);
    m_tree->SetDocument(m_doc);
    m_view->SetTabSource([this] { return m_pad->CurrentTab(); });
    // The list sets the tab silently, so its own request does not come back as tabChangedByUser
    // and update the views a second time.
    connect(m_view, &MainListView::tabRequested, m_pad, &ControlPad::SetTabSilently);
    connect(m_view, &MainListView::commandRequested, this, &MainWindow::RunCommand);
    connect(m_view, &MainListView::refreshEnded, this, [this] { EndRefresh(); });

    RegisterMainFrame(this);
    SetMainWindowExists(true);
    // No pane has reported focus yet. The main list counts as active from the start, so that
    // AfterDocumentChanged works out the list commands for it.
    m_activePane = m_view;
    AfterDocumentChanged();
    FitTreeWidth();
    // Restoring comes last, so a saved splitter state replaces the width that FitTreeWidth has
    // just set.
    RestoreLayout();
}

void MainWindow::FitTreeWidth()
{
    // A fifth of the window, or more when the category names need it (up to
    // three tenths), so "North/South America [12]" is not cut.
    const int W = width();
    const int wanted = m_tree->PreferredWidth();
    // In a window 1000 wide the tree gets 200 when it wants 150, 250 when it wants 250, and 300
    // when it wants 400.
    const int tree = std::clamp(wanted, int(W * 0.2), int(W * 0.3));
    m_outer->setSizes({tree, W - tree});
}

void MainWindow::RestoreLayout()
{
    // After the first start the window comes back as the user left it.
    auto read = [](const char* key) {
        // The Qt states are binary, so SaveLayout stores them as Base64 text and this turns them
        // back. A missing key gives an empty array.
        return QByteArray::fromBase64(QByteArray::fromStdString(SettingsStore::GetString("Window", key)));
    };
    const QByteArray geometry = read("Geometry");
    // Geometry stands for the whole saved layout: when it is empty, none of the other states is
    // read and the sizes from the constructor stay.
    if (geometry.isEmpty())
        return;
    restoreGeometry(geometry);
    restoreState(read("State"));
    m_outer->restoreState(read("OuterSplitter"));
    m_right->restoreState(read("RightSplitter"));
    m_bottom->restoreState(read("BottomSplitter"));
}

void MainWindow::SaveLayout() const
{
    auto write = [](const char* key, const QByteArray& value) {
        SettingsStore::WriteString("Window", key, value.toBase64().toStdString());
    };
    write("Geometry", saveGeometry());
    // saveState identifies tool bars by object name, so renaming "controlPadBar" would lose its
    // saved place.
    write("State", saveState());
    write("OuterSplitter", m_outer->saveState());
    write("RightSplitter", m_right->saveState());
    write("BottomSplitter", m_bottom->saveState());
}

MainWindow::~MainWindow()
{
    SetMainWindowExists(false);
    // The registration is cleared only if it still points here, so a frame registered later is
    // left in place.
    if (MainFrame() == this)
        RegisterMainFrame(nullptr);
    // While the widgets below go, focus and status changes must no longer
    // reach this frame, which by then is only a plain widget.
    disconnect(qApp, nullptr, this, nullptr);
    statusBar()->disconnect(this);
    m_pad->disconnect(this);
    m_view->disconnect(this);
    m_padBar->disconnect(this);
    for (auto& [id, action] : m_actions)
        action->disconnect(this);
}

void MainWindow::BuildPanes()
{
    // The sizes are first shares of the current window: about 200 and 800 across for a width of
    // 1000, with the lower right part split 65 to 35 between players and rules. When the window
    // grows, the stretch factors give the extra width to the right side and the extra height to
    // the main list.
    const int W = width();
    const int H = height();
    m_outer = new QSplitter(Qt::Horizontal, this);
    m_outer->setObjectName(QStringLiteral("outerSplitter"));
    m_tree = new CategoryTree(m_outer);
    m_right = new QSplitter(Qt::Vertical, m_outer);
    // The main list under its filter bar (shown in the server views).
    auto* listPane = new QWidget(m_right);
    listPane->setObjectName(QStringLiteral("mainListPane"));
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_view = new MainListView(listPane, m_withPing);
    m_view->Model().SetPictures(RowPictures());
    m_filterBar = new FilterBar(*m_view, listPane);
    listColumn->addWidget(m_filterBar);
    listColumn->addWidget(m_view, 1);
    statusBar()->addPermanentWidget(m_filterBar->CountLabel());
    // Notices add up in the idle message, joined by "; ", so a later one does not hide an earlier
    // one.
    connect(m_view, &MainListView::notice, this, [this](const QString& text) {
        SetIdleMessage(m_idleMessage.isEmpty() ? text : m_idleMessage + QStringLiteral("; ") + text);
    });
    m_bottom = new QSplitter(Qt::Horizontal, m_right);
    m_players = new RecordListView(m_bottom);
    m_players->setObjectName(QStringLiteral("playersPane"));
    m_players->setAccessibleName(QStringLiteral("Players"));
    m_rules = new RecordListView(m_bottom);
    m_rules->setObjectName(QStringLiteral("rulesPane"));
    m_rules->setAccessibleName(QStringLiteral("Rules"));
    m_outer->setSizes({int(W * 0.2), int(W * 0.8)});
    m_right->setSizes({int(H * 0.55), int(H * 0.45)});
    m_bottom->setSizes({int(W * 0.8 * 0.65), int(W * 0.8 * 0.35)});
    m_outer->setStretchFactor(1, 1);
    m_right->setStretchFactor(0, 1);
    setCentralWidget(m_outer);
}

void MainWindow::SetDetailPanes(RecordListView* players, RecordListView* rules)
{
    // Swaps the plain players and rules panes for others; a null argument keeps the current one.
    // The splitter takes ownership of the new pane, which must not already be its child, since
    // replaceWidget then replaces nothing. The sizes are saved and put back around the swap.
    const QByteArray sizes = m_bottom->saveState();
    if (players) {
        m_bottom->replaceWidget(0, players);
        m_players->deleteLater();
        m_players = players;
    }
    if (rules) {
        m_bottom->replaceWidget(1, rules);
        m_rules->deleteLater();
        m_rules = rules;
    }
    m_bottom->restoreState(sizes);
}

// Makes the action for a command and files it under its id in m_actions, where UpdateCommandStates
// and Action find it. A text such as "Save", a tab and "Ctrl+S" gives the name "Save". A second
// call with the same id would take the first action's place in the map, so each id should be made
// once.
QAction* MainWindow::MakeAction(int id, const QString& text, const QString& prompt, const QKeySequence& key)
{
    // The menu shows the key from the shortcut itself, so the item's name
    // (what screen readers say) is the text before the tab.
    auto* action = new QAction(text.section(QLatin1Char('\t'), 0, 0), this);
    action->setData(id);
    action->setStatusTip(prompt);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    m_actions[id] = action;
    return action;
}

void MainWindow::BuildMenus()
{
    for (const MenuDefinition& definition : MainMenus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(definition.title));
        // target is where the next entry goes: the menu itself, or the submenu between
        // SubmenuStart and SubmenuEnd. Submenus are always added to the top menu, so the table can
        // nest only one level deep.
        QMenu* target = menu;
        for (const MenuEntry& entry : definition.entries) {
            switch (entry.kind) {
            case MenuEntry::Separator: target->addSeparator(); break;
            case MenuEntry::SubmenuStart:
                target = menu->addMenu(QString::fromLatin1(entry.text));
                connect(target, &QMenu::aboutToShow, this, &MainWindow::UpdateCommandStates);
                break;
            case MenuEntry::SubmenuEnd: target = menu; break;
            case MenuEntry::RecentFiles:
                // The recent files go between the separator before this
                // anchor and the anchor itself.
                m_fileMenu = menu;
                m_recentAnchor = target->addSeparator();
                break;
            case MenuEntry::Item:
            case MenuEntry::CheckItem: {
                QAction* action = MakeAction(entry.id, QString::fromLatin1(entry.text), Prompt(entry.prompt),
                                             QKeySequence(entry.key));
                if (entry.kind == MenuEntry::CheckItem) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
                target->addAction(action);
                break;
            }
            }
        }
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::UpdateCommandStates);
    }
    // Keeps the check mark right when the tool bar is shown or hidden by other means than the
    // menu. setChecked does not emit triggered, so the command is not run again. The action must
    // exist by now, which is why this follows the loop.
    connect(m_padBar, &QToolBar::visibilityChanged, Action(ID_VIEW_CONTROLPAD), &QAction::setChecked);
    RebuildRecentMenu();
}

void MainWindow::BuildKeys()
{
    // Keys of commands that have no menu item. Copy, cut and paste have no
    // handler here and do nothing, as before.
    auto key = [this](int id, QKeySequence seq, const QString& prompt = {}) {
        // A repeated id gets a further key on the same action, so Copy ends up with both Ctrl+C
        // and Ctrl+Insert.
        QAction* action = m_actions.count(id) ? m_actions[id] : MakeAction(id, QString(), prompt);
        QList<QKeySequence> keys = action->shortcuts();
        keys << seq;
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    };
    key(ID_FILE_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("Print the current list"));
    key(ID_EDIT_UNDO, QKeySequence(Qt::ALT | Qt::Key_Backspace));
    key(ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_C));
    key(ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_Insert));
    key(ID_EDIT_CUT, QKeySequence(Qt::CTRL | Qt::Key_X));
    key(ID_EDIT_CUT, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    key(ID_EDIT_PASTE, QKeySequence(Qt::CTRL | Qt::Key_V));
    key(ID_EDIT_PASTE, QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    key(ID_NEXT_PANE, QKeySequence(Qt::Key_F6));
    key(ID_PREV_PANE, QKeySequence(Qt::SHIFT | Qt::Key_F6));
    // Every menu key works while the menu bar is hidden too.
    for (auto& [id, action] : m_actions)
        addAction(action);
}

// Sets or replaces the handler of a command. For many commands the mere presence of an entry
// enables them, and RunCommand calls it without testing it, so the handler must not be empty. The
// states are worked out again because the new entry can enable an item.
void MainWindow::SetCommandHandler(int id, std::function<void()> handler)
{
    m_handlers[id] = std::move(handler);
    UpdateCommandStates();
}

QAction* MainWindow::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

bool MainWindow::IsCommandEnabled(int id) const
{
    if (!m_doc || !m_view)
        return false;
    const bool viewActive = m_activePane == m_view;
    // List commands need the main list as active pane. The list then decides for the ids it
    // handles itself; the others need a registered handler.
    if (ViewCommands().count(id)) {
        if (!viewActive)
            return false;
        if (m_view->Handles(id))
            return m_view->IsEnabled(id);
        return m_handlers.count(id) > 0;
    }
    switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_APP_EXIT:
    case ID_APP_ABOUT:
    case ID_VIEW_STATUS_BAR:
    case ID_VIEW_CONTROLPAD:
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
    case ID_EDIT_DEL: return true;
    case ID_EDIT_ADD: return m_handlers.count(id) > 0;
    // HTML can be generated only on tabs 0, 1 and 3, and only with a handler registered.
    case ID_GENERATE_HTML: {
        const int tab = m_pad->CurrentTab();
        return (tab == 0 || tab == 1 || tab == 3) && m_handlers.count(id) > 0;
    }
    // The three list downloads share one flag, so while one runs none of them can be started.
    case ID_GET_QUAKE_LIST:
    case ID_GET_QUAKEWORLD_LIST:
    case ID_GET_HEXEN2_LIST: return m_doc->m_bFetching == 0 && m_handlers.count(id) > 0;
    default: return m_handlers.count(id) > 0;
    }
}

void MainWindow::UpdateCommandStates()
{
    for (auto& [id, action] : m_actions)
        action->setEnabled(IsCommandEnabled(id));
    // "Go" follows the same fetching flag as the download commands, together with the game chosen.
    // A current index below zero means no choice.
    if (m_pad && m_doc)
        m_pad->SetGoEnabled(m_doc->m_bFetching == 0
                            && GoEnabledFor(m_pad->GameText(), m_pad->GameChooser()->currentIndex() >= 0));
}

// Runs a command from any source. The state is asked again here because an item's greying shows
// only the last UpdateCommandStates, and the control pad and the list call in without going
// through an action.
void MainWindow::RunCommand(int id)
{
    // A command whose item is greyed is ignored, whichever way it came.
    if (!IsCommandEnabled(id)) {
        UpdateCommandStates();
        return;
    }
    if (ViewCommands().count(id) && m_view->Handles(id)) {
        m_view->Run(id);
        return;
    }
    switch (id) {
    case ID_FILE_NEW: NewDocument(); return;
    case ID_FILE_OPEN: {
        const QString path =
            QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QFileInfo(m_files->Path()).path(),
                                         QStringLiteral("Tarvik Files (*.cla);;All Files (*)"));
        if (!path.isEmpty())
            OpenDocumentFile(path);
        return;
    }
    case ID_FILE_SAVE: SaveDocument(); return;
    case ID_FILE_SAVE_AS: SaveDocumentAs(); return;
    case ID_APP_EXIT: close(); return;
    case ID_VIEW_STATUS_BAR: {
        // The new state comes from what is visible, not from the check mark, because a click on a
        // checkable item has already flipped the mark. The mark is then set to match.
        const bool show = !statusBar()->isVisible();
        statusBar()->setVisible(show);
        m_actions[ID_VIEW_STATUS_BAR]->setChecked(show);
        return;
    }
    case ID_VIEW_CONTROLPAD: {
        const bool show = !m_padBar->isVisible();
        m_padBar->setVisible(show);
        m_actions[ID_VIEW_CONTROLPAD]->setChecked(show);
        return;
    }
    case ID_NEXT_PANE:
    case ID_PREV_PANE: {
        const QList<QWidget*> panes{m_tree, m_view, m_players, m_rules};
        // Steps through the four panes in a ring. Going back adds 3 modulo 4, so from the tree at
        // 0 it reaches the rules at 3, and from the list at 1 the tree. An unknown active pane
        // counts as the tree. The focus change then sets m_activePane through OnFocusChanged.
        int at = std::max(0, int(panes.indexOf(m_activePane)));
        at = (at + (id == ID_NEXT_PANE ? 1 : panes.size() - 1)) % panes.size();
        panes[at]->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    case ID_EDIT_DEL: m_view->DeleteSelected(m_pad->CurrentTab()); return;
    default: break;
    }
    const auto it = m_handlers.find(id);
    if (it != m_handlers.end())
        it->second();
}

// Maps the chosen game to its download command, ignoring letter case: "Hexen II" runs
// ID_GET_HEXEN2_LIST. An empty or unknown text does nothing. RunCommand still refuses while a
// download is running.
void MainWindow::OnGo()
{
    const QString text = m_pad->GameText().toLower();
    if (text.isEmpty())
        return;
    if (text == QLatin1String("quake"))
        RunCommand(ID_GET_QUAKE_LIST);
    else if (text == QLatin1String("hexen ii"))
        RunCommand(ID_GET_HEXEN2_LIST);
    else if (text == QLatin1String("quakeworld"))
        RunCommand(ID_GET_QUAKEWORLD_LIST);
}

void MainWindow::OnRefreshToggled(bool on)
{
    if (!m_view)
        return;
    if (!on) {
        m_view->StopRefresh();
        return;
    }
    const int mode = m_view->ViewMode();
    // In modes 0, 1 and 3 the button only rebuilds the list. Nothing is left running, so the
    // toggle is released at once, silently, or its signal would come back here as a stop.
    if (mode == 0 || mode == 1 || mode == 3) {
        m_view->RebuildList();
        m_pad->SetRefreshChecked(false);
        return;
    }
    // With no row selected every server is refreshed, otherwise just the selection. The toggle
    // stays down until the list reports refreshEnded or the user releases it.
    if (m_view->FirstSelectedRow() < 0)
        m_view->RefreshAll();
    else
        m_view->RefreshSelected();
}

void MainWindow::SetActivePane(QWidget* pane)
{
    m_activePane = pane;
    UpdateCommandStates();
}

// Focus in a pane or in one of its children makes that pane active. Focus elsewhere, as in the
// control pad, or no focus at all keeps the last pane, so a click on a pad button does not take
// the list commands away.
void MainWindow::OnFocusChanged(QWidget* now)
{
    const QList<QWidget*> panes{m_tree, m_view, m_players, m_rules};
    for (QWidget* pane : panes) {
        if (pane && now && (now == pane || pane->isAncestorOf(now))) {
            SetActivePane(pane);
            return;
        }
    }
}

void MainWindow::SetViewMode(int mode)
{
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, mode, nullptr);
}

void MainWindow::SetIdleMessage(const QString& text)
{
    // The text is kept as well as shown, so the status bar can return to it after a temporary
    // message.
    m_idleMessage = text;
    statusBar()->showMessage(text.isEmpty() ? QStringLiteral("Ready") : text);
}

// Progress operations.

void MainWindow::ShowStatus(const std::string& text)
{
    const QString t = QString::fromLatin1(text.data(), qsizetype(text.size()));
    // t is captured by reference, so this relies on RunOnGuiThread finishing the call before it
    // returns.
    RunOnGuiThread([this, &t] { m_pad->ShowStatus(t); });
}

void MainWindow::ClearStatus()
{
    RunOnGuiThread([this] { m_pad->ClearStatus(); });
}

void MainWindow::SetStepCount(unsigned steps)
{
    RunOnGuiThread([this, steps] { m_pad->SetStepCount(steps); });
}

void MainWindow::SetProgressPos(int pos)
{
    RunOnGuiThread([this, pos] { m_pad->SetProgressPos(pos); });
}

void MainWindow::EndRefresh()
{
    RunOnGuiThread([this] {
        // The toggle is released silently, so OnRefreshToggled does not run and StopRefresh is
        // called once, here.
        m_pad->SetRefreshChecked(false);
        m_view->StopRefresh();
    });
}

// Document file.

QStringList MainWindow::RecentFiles() const
{
    return RecentFileList::Paths();
}

void MainWindow::AddRecentFile(const QString& path)
{
    RecentFileList::Add(path);
    RebuildRecentMenu();
}

void MainWindow::RebuildRecentMenu()
{
    for (QAction* a : m_recentActions) {
        m_fileMenu->removeAction(a);
        m_actions.erase(a->data().toInt());
        // Opening a recent file can rebuild this menu while that item's triggered signal is still
        // being delivered. Deleting the action later keeps the sender alive until then;
        // removeAction takes it out of the menu at once.
        a->deleteLater();
    }
    m_recentActions.clear();
    const QStringList files = RecentFileList::Paths();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // The number is put in first, so a percent sign in the file name is not taken for a place
        // marker. The first file "clan.cla" shows as "&1 clan.cla", with 1 as its access key.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()), this);
        action->setData(ID_FILE_MRU_FILE1 + i);
        action->setStatusTip(QStringLiteral("Open this document"));
        action->setToolTip(path);
        // These actions are not put in m_actions, so UpdateCommandStates never greys them, and
        // they open their own copy of the path without going through RunCommand.
        connect(action, &QAction::triggered, this, [this, path] { OpenDocumentFile(path); });
        // Each action goes right before the anchor, so the menu keeps the order of the list.
        m_fileMenu->insertAction(m_recentAnchor, action);
        m_recentActions << action;
    }
}

bool MainWindow::SaveModified()
{
    return m_files->SaveModified();
}
bool MainWindow::OpenDocumentFile(const QString& path)
{
    return m_files->Open(path);
}
void MainWindow::NewDocument()
{
    m_files->New();
}
bool MainWindow::SaveDocument()
{
    return m_files->Save();
}
bool MainWindow::SaveDocumentAs()
{
    return m_files->SaveAs();
}
QString MainWindow::DocumentPath() const
{
    return m_files->Path();
}

void MainWindow::SetTitleSuffix(const QString& suffix)
{
    m_titleSuffix = suffix;
    UpdateTitle();
}

void MainWindow::UpdateTitle()
{
    setWindowTitle(m_files->DisplayName() + QStringLiteral(" - Tarvik") + m_titleSuffix);
}

void MainWindow::AfterDocumentChanged()
{
    // The views start again on the members, as after opening a document.
    m_tree->Rebuild();
    // The pad is set to tab 0 before the views are updated, so the list reads the new tab if it
    // asks its tab source during the update.
    m_pad->SetTabSilently(0);
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, 0, nullptr);
    UpdateTitle();
    UpdateCommandStates();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Cancel, or a save that did not succeed, keeps the window open. This is asked first, so a
    // refused close has not yet stopped the refresh or cleared the window's exists flag.
    if (!SaveModified()) {
        event->ignore();
        return;
    }
    SetMainWindowExists(false);
    // The refresh is shut down before the layout and the server list are saved.
    if (m_view)
        m_view->ShutdownRefresh();
    SaveLayout();
    if (m_doc)
        m_doc->SaveServerListFile();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        // dragEnterEvent lets in every kind of URL, so local files are picked out here. Only the
        // first one is opened, because the window holds one document.
        if (url.isLocalFile()) {
            activateWindow();
            OpenDocumentFile(url.toLocalFile());
            event->acceptProposedAction();
            return;
        }
    }
}

} // namespace tarvik::ui
