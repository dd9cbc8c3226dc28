/*
 * Puts the join commands into the frame and the server context menu and leads them to one launch
 * path. A direct launch reaches Launch through LaunchSelected; a watch reaches it through
 * OnWatchEnd once a slot is free. The watch works on its own thread and posts its news as queued
 * calls to this object. There m_watchId tells whether the news belongs to the current watch, and
 * m_watching whether that watch is still wanted. No lock guards these two, so they must be touched
 * on this object's thread alone.
 */
#include "ui/app/join_wiring.h"

#include "data/quake_text.h"
#include "ui/base/command_ids.h"
#include "ui/dialogs/game_launch.h"
#include "ui/dialogs/password_dialog.h"
#include "ui/frame/control_pad.h"
#include "ui/frame/main_window.h"
#include "ui/views/main_list_view.h"

#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>

namespace tarvik::ui {

JoinWiring::JoinWiring(MainWindow& frame, ClanDocument& doc) : m_frame(frame), m_doc(doc)
{
    // This default and the prompt below can be replaced through the setters, so Launch goes
    // through the members and does not call LaunchServer or AskLaunchPassword itself.
    m_launcher = [this](const ClanServer& server, const LaunchChoices& choices) {
        return LaunchServer(m_doc, server, choices);
    };
    m_prompt = [this](const ClanServer& server, bool spectator) {
        return AskLaunchPassword(ReadableQString(server.m_strName), spectator, &m_frame);
    };
    MainListView* view = frame.MainList();
    frame.SetCommandHandler(ID_LAUNCH, [this] { LaunchSelected(false); });
    view->SetServerMenuExtender([this](QMenu& menu) { AddServerCommands(menu); });
    // Pressing Refresh (any refresh that starts) ends the watch.
    connect(view, &MainListView::refreshStarted, this, [this] {
        // Watch reads this flag to end a running refresh before it starts, while a starting
        // refresh ends the watch here. Together they keep the two from asking servers at the same
        // time.
        m_refreshing = true;
        StopWatch();
    });
    connect(view, &MainListView::refreshEnded, this, [this] { m_refreshing = false; });
    // Also where the toggle only fills the list again (members, wars, links).
    connect(frame.Pad(), &ControlPad::refreshToggled, this, [this](bool on) {
        if (on)
            StopWatch();
    });
    // Key presses go to the list, not to this object, so Escape has to be caught by a filter.
    view->installEventFilter(this);
}

JoinWiring::~JoinWiring()
{
    // The watch's thread ends before the window it reports to.
    m_watch.Stop();
    // The extender holds a pointer to this object and the list may live on, so it is taken out
    // before the next context menu could call it.
    m_frame.MainList()->SetServerMenuExtender({});
}

bool JoinWiring::CanSpectate(const ClanServer& server)
{
    return server.GameKindOfPort() == GAME_QUAKEWORLD;
}

bool JoinWiring::CanWatch(const ClanServer& server)
{
    return SlotWatch::WatchKind(server) != 0;
}

void JoinWiring::AddServerCommands(QMenu& menu)
{
    ClanServer server;
    // With nothing selected, server stays as constructed; testing selected first keeps CanSpectate
    // and CanWatch from judging it. The commands are then shown greyed out.
    const bool selected = m_frame.MainList()->FirstSelectedServer(server);
    QAction* spectate = menu.addAction(QStringLiteral("Launch as Spectator"));
    spectate->setObjectName(QStringLiteral("launchSpectator"));
    spectate->setEnabled(selected && CanSpectate(server));
    connect(spectate, &QAction::triggered, this, [this] { LaunchSelected(true); });
    QAction* watch = menu.addAction(QStringLiteral("Join When a Slot Frees"));
    watch->setObjectName(QStringLiteral("watchSlot"));
    watch->setEnabled(selected && CanWatch(server));
    connect(watch, &QAction::triggered, this, [this] { WatchSelected(); });
    // Depends on the running watch and not on the selection, so a watch can be stopped from the
    // menu of another server.
    if (m_watching) {
        QAction* stop = menu.addAction(QStringLiteral("Stop Waiting for a Slot"));
        stop->setObjectName(QStringLiteral("stopWatch"));
        connect(stop, &QAction::triggered, this, &JoinWiring::StopWatch);
    }
}

void JoinWiring::LaunchSelected(bool spectator)
{
    ClanServer server;
    if (!m_frame.MainList()->FirstSelectedServer(server))
        return;
    Launch(server, spectator);
}

// Returns nothing when no launch was tried: a spectator asked for on a server that is not
// QuakeWorld, or the password prompt cancelled. The watch has ended by then in both cases and is
// not resumed.
std::optional<LaunchOutcome> JoinWiring::Launch(const ClanServer& server, bool spectator)
{
    // Another launch ends the watch: the player has chosen where to play.
    StopWatch();
    if (spectator && !CanSpectate(server))
        return std::nullopt;
    LaunchChoices choices;
    choices.spectator = spectator;
    if (LaunchNeedsPassword(server, spectator)) {
        // Without a prompt function this counts as cancelled. An empty typed password is still an
        // answer, and the launch goes on with it.
        choices.password = m_prompt ? m_prompt(server, spectator) : std::nullopt;
        if (!choices.password)
            return std::nullopt; // cancelled: no launch
    }
    const LaunchOutcome outcome = m_launcher(server, choices);
    // The typed password lives no longer than this launch.
    if (choices.password)
        std::fill(choices.password->begin(), choices.password->end(), '\0');
    return outcome;
}

bool JoinWiring::WatchSelected()
{
    ClanServer server;
    if (!m_frame.MainList()->FirstSelectedServer(server))
        return false;
    return Watch(server);
}

bool JoinWiring::Watch(const ClanServer& server)
{
    if (!CanWatch(server))
        return false;
    // One watch at a time: a new one replaces the running one.
    if (m_watching) {
        // Reports of the old watch may already be queued. With watch 1 running, the number becomes
        // 2 here and 3 below, so a late report carrying 1 is dropped and no watchEnded comes for
        // the replaced watch.
        ++m_watchId;
        m_watching = false;
        m_watch.Stop();
    }
    // One job at a time: a running refresh ends before the watch asks.
    if (m_refreshing)
        m_frame.EndRefresh();
    const int id = ++m_watchId;
    m_watchName = ReadableQString(server.m_strName);
    if (m_watchName.isEmpty())
        m_watchName = QString::fromStdString(server.m_strIP + ":" + server.m_strPort);
    // The watch's thread only posts to this object, never waits for it.
    const bool started = m_watch.Start(
        server,
        [this, id](int tries) {
            // The lambda holds copies of id and tries, as it runs later, after the watch's
            // callback has returned. Qt drops the queued call if this object is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, id, tries] { OnWatchTry(id, tries); }, Qt::QueuedConnection);
        },
        [this, id](SlotWatch::End end, const ClanServer& last) {
            QMetaObject::invokeMethod(
                this, [this, id, end, last] { OnWatchEnd(id, end, last); }, Qt::QueuedConnection);
        },
        m_timing);
    if (!started)
        return false;
    // Set after Start has succeeded. News posted by a quick watch can't overtake this line,
    // because it waits for the event loop.
    m_watching = true;
    ShowStatus(QStringLiteral("Waiting for a free slot on %1").arg(m_watchName));
    return true;
}

void JoinWiring::StopWatch()
{
    if (!m_watching)
        return;
    // Cleared before Stop, so a SlotFree report that is already queued finds the flag down and
    // starts no game. m_watchId stays as it is, which lets the end report through to OnWatchEnd.
    m_watching = false;
    m_watch.Stop();
    // The watch's own end report still comes and says it was stopped.
}

void JoinWiring::OnWatchTry(int id, int tries)
{
    if (id != m_watchId || !m_watching)
        return;
    ShowStatus(QStringLiteral("Waiting for a free slot on %1 (try %2)").arg(m_watchName).arg(tries));
}

void JoinWiring::OnWatchEnd(int id, SlotWatch::End end, const ClanServer& server)
{
    if (id != m_watchId)
        return;
    // Remembered before the flag is cleared, since SlotFree may launch only if nobody stopped the
    // watch in between. The flag must be down before Launch, whose StopWatch then returns at once.
    const bool wasWatching = m_watching;
    m_watching = false;
    switch (end) {
    case SlotWatch::End::SlotFree:
        if (!wasWatching) {
            // Stopped meanwhile: nothing starts.
            ShowStatus(QStringLiteral("Stopped waiting for a slot on %1").arg(m_watchName));
            break;
        }
        ShowStatus(QStringLiteral("A slot is free on %1: starting the game").arg(m_watchName));
        Launch(server, false);
        break;
    case SlotWatch::End::Stopped:
        ShowStatus(QStringLiteral("Stopped waiting for a slot on %1").arg(m_watchName));
        break;
    case SlotWatch::End::GaveUp:
        ShowStatus(QStringLiteral("No slot came free on %1; stopped waiting").arg(m_watchName));
        break;
    }
    // Comes after Launch has returned, so a listener hears of the end when the password prompt and
    // the launch are over, even if the prompt was cancelled.
    emit watchEnded(int(end));
}

void JoinWiring::ShowStatus(const QString& text)
{
    m_status = text;
    m_frame.statusBar()->showMessage(text);
}

bool JoinWiring::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in the main list ends the watch.
    if (m_watching && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && watched == m_frame.MainList()) {
        StopWatch();
        // The key is used up here. With no watch running, Escape goes on to the list as usual.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarvik::ui
