#pragma once
// Refreshes the shown server list on its own while the window is open, when
// the user turned it on (AutoRefreshSettings), an interval counted from the
// end of the last refresh. It never starts while another refresh,
// a list download or a slot watch runs, and waits while a dialog is open.

#include "refresh/auto_refresh_settings.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace tarvik::ui {

class AutoRefresh : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> busy; // a refresh, download or watch is running
        std::function<void()> start; // starts a refresh of the shown list
        // A dialog is open (by default: an application-modal one is shown).
        std::function<bool()> dialogOpen;
    };
    // How soon a refresh that had to wait is tried again.
    static constexpr int kRetryMs = 5000;

    explicit AutoRefresh(Hooks hooks, QObject* parent = nullptr);

    // Reads the settings again and arms the timer from now (or stops it).
    void Reload();
    // A refresh ended: the next one is due an interval from now.
    void RefreshEnded();
    bool Armed() const { return m_timer.isActive(); }
    int RemainingMs() const { return m_timer.remainingTime(); }

    // Tests use a shorter interval than the settings allow.
    void SetIntervalForTesting(int ms) { m_testIntervalMs = ms; }

private:
    void Fire();
    int IntervalMs() const;

    Hooks m_hooks;
    QTimer m_timer;
    bool m_enabled = false;
    int m_testIntervalMs = 0;
};

} // namespace tarvik::ui
