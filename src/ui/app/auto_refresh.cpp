#include "ui/app/auto_refresh.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace tarvik::ui {

AutoRefresh::AutoRefresh(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks))
{
    if (!m_hooks.dialogOpen)
        m_hooks.dialogOpen = [] { return QApplication::activeModalWidget() != nullptr; };
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AutoRefresh::Fire);
    Reload();
}

int AutoRefresh::IntervalMs() const
{
    return m_testIntervalMs > 0 ? m_testIntervalMs : AutoRefreshSettings::Load().seconds * 1000;
}

void AutoRefresh::Reload()
{
    m_enabled = AutoRefreshSettings::Load().enabled;
    if (m_enabled)
        m_timer.start(IntervalMs());
    else
        m_timer.stop();
}

void AutoRefresh::RefreshEnded()
{
    if (m_enabled)
        m_timer.start(IntervalMs());
}

void AutoRefresh::Fire()
{
    if (!m_enabled)
        return;
    // A dialog may be editing what the refresh would show; a running job
    // owns the network. Either way, look again a little later.
    if (m_hooks.dialogOpen() || (m_hooks.busy && m_hooks.busy())) {
        m_timer.start(std::min(kRetryMs, IntervalMs()));
        return;
    }
    if (m_hooks.start)
        m_hooks.start();
    // The next one counts from the end of this refresh (RefreshEnded); this
    // only covers a start that ran no refresh at all.
    m_timer.start(IntervalMs());
}

} // namespace tarvik::ui
