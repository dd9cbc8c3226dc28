#pragma once
// Joining a server from the window: "Launch Game" (with the password prompt
// when the server's rules ask for one), "Launch as Spectator" on QuakeWorld
// servers, and "Join When a Slot Frees", a watch that asks one full server
// every few seconds and starts the game as soon as a player slot is free.
//
// One watch at a time. Pressing Refresh, Escape in the main list, another
// launch or the time limit end it; the status line counts its tries. A
// watch that starts ends a running refresh.
// A typed password goes into that launch's game script only.

#include "data/clan_document.h"
#include "launch/game_launcher.h"
#include "refresh/slot_watch.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QMenu;

namespace tarvik::ui {

class MainWindow;

class JoinWiring : public QObject {
    Q_OBJECT
public:
    // Starts the game (by default LaunchGame through the launcher).
    using Launcher = std::function<LaunchOutcome(const ClanServer&, const LaunchChoices&)>;
    // Asks for the password of server (spectator: the spectators' one);
    // nothing when cancelled. By default the masked password dialog.
    using PasswordPrompt = std::function<std::optional<std::string>(const ClanServer&, bool spectator)>;

    JoinWiring(MainWindow& frame, ClanDocument& doc);
    ~JoinWiring() override;

    // Launches the main list's first selected server; spectator: as a
    // spectator (QuakeWorld only). Ends a running watch first.
    void LaunchSelected(bool spectator);
    // Launches server, asking for its password when its rules need one.
    std::optional<LaunchOutcome> Launch(const ClanServer& server, bool spectator);

    // Watches the first selected server; false when it cannot be watched.
    bool WatchSelected();
    bool Watch(const ClanServer& server);
    void StopWatch();
    bool WatchRunning() const { return m_watching; }
    // The status line's text for the watch (also for tests).
    QString WatchStatus() const { return m_status; }

    // Which server commands a context menu offers for server.
    static bool CanSpectate(const ClanServer& server);
    static bool CanWatch(const ClanServer& server);

    // Tests: a stand-in game, password prompt and watch timing.
    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    void SetPasswordPrompt(PasswordPrompt prompt) { m_prompt = std::move(prompt); }
    void SetWatchTiming(SlotWatch::Timing timing) { m_timing = timing; }

signals:
    // A watch ended (a slot was free, it was stopped or gave up).
    void watchEnded(int end);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddServerCommands(QMenu& menu);
    void ShowStatus(const QString& text);
    void OnWatchTry(int id, int tries);
    void OnWatchEnd(int id, SlotWatch::End end, const ClanServer& server);

    MainWindow& m_frame;
    ClanDocument& m_doc;
    Launcher m_launcher;
    PasswordPrompt m_prompt;
    SlotWatch m_watch;
    SlotWatch::Timing m_timing;
    bool m_watching = false;
    bool m_refreshing = false; // a refresh of the main list runs
    int m_watchId = 0; // the running watch's number; late news of older ones is dropped
    QString m_watchName;
    QString m_status;
};

} // namespace tarvik::ui
