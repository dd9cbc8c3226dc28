#pragma once
// Helpers for the dialog tests: acting on a modal dialog once it is open,
// waiting with the event loop running, and reading accessible names.

#include "platform/user_interface.h"
#include "recording_user_interface.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik::test {

// Runs action on the next modal dialog other than notThis, polled every
// 10 ms for at most 5 s (the action is dropped when none opens). Returns the
// polling timer; deleting it stops the watch.
inline QPointer<QTimer> WhenModalOpens(std::function<void(QDialog*)> action, QWidget* notThis = nullptr)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, notThis] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const bool found = dialog && dialog != notThis && dialog->isVisible();
        if (!found && clock->elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        if (found)
            action(dialog);
    });
    timer->start(10);
    return timer;
}

// Handles events until done() or timeoutMs passed; returns done().
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The name a screen reader gives a field. On Linux a drop-down list's name
// is its current text, and its label comes through the "labelled by"
// relation, so that relation's text is taken for it.
inline std::string AccessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    if (!face)
        return {};
    if (face->role() == QAccessible::ComboBox)
        for (const auto& [other, relation] : face->relations(QAccessible::Label))
            return other->text(QAccessible::Name).toStdString();
    return face->text(QAccessible::Name).toStdString();
}

// A recording user interface that is safe to call from worker threads and
// also notes the folder chooser's titles.
class ThreadSafeUserInterface : public RecordingUserInterface {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        std::lock_guard lock(m_mutex);
        return RecordingUserInterface::MessageBox(text, caption, flags);
    }
    std::optional<std::string> AskFolder(const std::string& title, const std::string& start) override
    {
        std::lock_guard lock(m_mutex);
        folderTitles.push_back(title);
        return RecordingUserInterface::AskFolder(title, start);
    }
    void BeginWaitCursor() override
    {
        std::lock_guard lock(m_mutex);
        RecordingUserInterface::BeginWaitCursor();
    }
    void EndWaitCursor() override
    {
        std::lock_guard lock(m_mutex);
        RecordingUserInterface::EndWaitCursor();
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard lock(m_mutex);
        return MessageTexts();
    }
    std::vector<std::string> folderTitles;

private:
    std::mutex m_mutex;
};

class ScopedThreadSafeUserInterface {
public:
    ScopedThreadSafeUserInterface() : m_previous(SetUserInterface(&ui)) { }
    ~ScopedThreadSafeUserInterface() { SetUserInterface(m_previous); }
    ThreadSafeUserInterface ui;

private:
    UserInterface* m_previous;
};

} // namespace tarvik::test
