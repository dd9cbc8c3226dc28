#pragma once
// Buddies in the window. After every refresh (by hand or automatic) the
// refreshed list goes through the buddy tracker: each buddy newly found on a
// server raises one desktop notification ("Ace is playing on QW Deathmatch
// Pub — dm6, 10/16"), or a status-line message where no notification
// service runs. Rows with a buddy playing get the member picture; the
// "Buddies" category (in memory only) lists the servers where buddies were
// last seen; a tray icon, where the desktop has a tray, shows how many
// buddies play.

#include "data/buddy_list.h"
#include "data/buddy_tracker.h"
#include "data/clan_document.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSystemTrayIcon;

namespace tarvik::ui {

class DesktopNotifier;
class MainWindow;

class BuddyWiring : public QObject {
    Q_OBJECT
public:
    // bus: where the notification service is looked for (tests hand in a
    // private one).
    BuddyWiring(MainWindow& frame, ClanDocument& doc, const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~BuddyWiring() override;

    // Takes the answers of the list of mode into the tracker: notifications,
    // the "Buddies" category, the pictures and the tray.
    void TakeAnswers(int mode);
    // Gives the shown rows of servers with buddies the member picture.
    void MarkRows();

    const BuddyTracker& Tracker() const { return m_tracker; }
    DesktopNotifier& Notifier() { return *m_notifier; }
    QSystemTrayIcon* Tray() const { return m_tray; }
    // The tray's tooltip (or what it would be without a tray).
    static QString CountText(int playing);

signals:
    // One per notification (the message), after it went out.
    void buddySeen(const QString& message);

private:
    void ShowCount();

    MainWindow& m_frame;
    ClanDocument& m_doc;
    BuddyTracker m_tracker;
    std::unique_ptr<DesktopNotifier> m_notifier;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_toldNoTray = false;
    QStringList m_fallbacks; // this pass's news for the status line
    int m_refreshMode = -1;
};

} // namespace tarvik::ui
