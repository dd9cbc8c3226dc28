/*
 * Sends one mail on a detached thread and reports back through the GUI thread's event queue. The
 * worker and the queued call each hold a shared_ptr to the job, so a caller may drop its own at
 * once.
 */
#include "ui/dialogs/mail_job.h"

#include "net/smtp_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <thread>

namespace tarvik::ui {

MailJob::MailJob() : m_smtp(std::make_unique<SmtpClient>())
{ }

MailJob::~MailJob() = default;

std::shared_ptr<MailJob> MailJob::Start(MailRequest request, QObject* receiver, std::function<void(int)> done)
{
    std::shared_ptr<MailJob> job(new MailJob);
    QPointer<QObject> guard(receiver);
    // A QPointer is null both when no receiver was given and when it has been destroyed; this flag
    // tells the two apart.
    const bool guarded = receiver != nullptr;
    std::thread([job, request = std::move(request), guard, guarded, done = std::move(done)] {
        const int result =
            job->m_smtp->SendMail(request.host, request.subject, request.sender, request.body, request.recipients);
        job->m_result = result;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && done) {
            QMetaObject::invokeMethod(
                app,
                [job, guard, guarded, done, result] {
                    // Set before the callback, so done already sees the job as finished.
                    job->m_finished = true;
                    if (!guarded || guard)
                        done(result);
                },
                Qt::QueuedConnection);
        } else {
            job->m_finished = true;
        }
    }).detach();
    return job;
}

void MailJob::Cancel()
{
    m_smtp->Cancel();
}

bool MailJob::Wait(int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    // With a callback, m_finished is set by a queued event, so waiting without handling events
    // would run into the timeout.
    while (!m_finished && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return m_finished;
}

} // namespace tarvik::ui
