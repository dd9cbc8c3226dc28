/*
 * Runs one game's list download on a std::thread and brings the outcome back to the GUI thread.
 * Start claims the document's m_bFetching flag, Run downloads and posts Complete to the
 * application object, and Complete releases the flag before it updates views and emits Finished.
 * The destructor must outlast the worker, which uses this object and the document throughout.
 */
#include "ui/dialogs/list_download_job.h"

#include "data/categories.h"
#include "net/network_job.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <chrono>

namespace tarvik::ui {

std::optional<ListGame> ListGameOfName(const std::string& name)
{
    if (EqualNoCase(name, "quake"))
        return ListGame::Quake;
    if (EqualNoCase(name, "quakeworld"))
        return ListGame::QuakeWorld;
    if (EqualNoCase(name, "hexen ii"))
        return ListGame::HexenII;
    return std::nullopt;
}

ListDownloadJob::ListDownloadJob(ClanDocument& doc, QObject* parent) : QObject(parent), m_doc(doc)
{ }

ListDownloadJob::~ListDownloadJob()
{
    m_cancel = true;
    // The worker may be waiting for the GUI thread (progress, message
    // boxes), so keep handling events until it is through.
    while (!m_workerDone) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    if (m_worker.joinable())
        m_worker.join();
    // Still set when the posted Complete has not run; it will find its QPointer null, so the
    // document's flag has to be released here.
    if (m_running)
        m_doc.m_bFetching = 0;
}

bool ListDownloadJob::Start(ListGame game)
{
    if (m_running)
        return false;
    int idle = 0;
    // Tests and sets the flag in one step, so two jobs sharing a document cannot both start.
    if (!m_doc.m_bFetching.compare_exchange_strong(idle, 1))
        return false;
    // A thread that has ended stays joinable, and assigning over a joinable std::thread terminates
    // the program.
    if (m_worker.joinable())
        m_worker.join();
    m_cancel = false;
    m_running = true;
    m_workerDone = false;
    m_worker = std::thread([this, game] {
        Run(game);
        m_workerDone = true;
    });
    return true;
}

void ListDownloadJob::Run(ListGame game)
{
    const ListFetchOutcome outcome = DownloadGameLists(m_doc, game, m_setup, &m_cancel);
    const bool hexenOk = game == ListGame::HexenII && outcome.succeeded > 0;
    if (hexenOk && !m_cancel)
        Pause(m_setup.hexenPauseMs);
    // Read after the pause, so a Cancel during the pause is still reported as cancelled.
    const bool cancelled = m_cancel;
    const int succeeded = outcome.succeeded;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QPointer<ListDownloadJob> self(this);
    QMetaObject::invokeMethod(
        app,
        [self, game, succeeded, cancelled, hexenOk] {
            if (self)
                self->Complete(game, succeeded, cancelled, hexenOk);
        },
        Qt::QueuedConnection);
}

void ListDownloadJob::Complete(ListGame game, int succeeded, bool cancelled, bool hexenOk)
{
    m_doc.m_bFetching = 0;
    // Cleared before Finished is emitted, so a slot connected to it can call Start again.
    m_running = false;
    if (game == ListGame::Quake)
        m_doc.UpdateAllViews(nullptr, IDS_QUAKE_CTF, &m_doc);
    else if (game == ListGame::HexenII && hexenOk)
        m_doc.UpdateAllViews(nullptr, IDS_HEXEN2_LIMBO, &m_doc);
    emit Finished(int(game), succeeded, cancelled);
}

} // namespace tarvik::ui
