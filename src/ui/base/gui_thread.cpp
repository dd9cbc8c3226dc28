/*
 * Runs work on the application object's thread and returns only once it has finished.
 */
#include "ui/base/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace tarvik::ui {

bool OnGuiThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void RunOnGuiThread(const std::function<void()>& work)
{
    auto* app = QCoreApplication::instance();
    // A blocking queued call to the current thread would deadlock, so work runs directly here.
    if (!app || OnGuiThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(
        app, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

} // namespace tarvik::ui
