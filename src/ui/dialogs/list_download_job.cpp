#include "ui/dialogs/list_download_job.h"

#include "data/categories.h"
#include "net/cyber_prog.h"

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

std::vector<int> ListSequence(ListGame game)
{
    switch (game) {
    case ListGame::Quake:
        // "Capture the Flag" is classified from the Quake list as it stood
        // before that list is fetched again.
        return {IDS_QUAKE_AMERICA, IDS_QUAKE_EUROPE, IDS_QUAKE_AUSTRALIA, IDS_QUAKE_CTF, IDS_QUAKE_SERVERS};
    case ListGame::QuakeWorld: return {IDS_QW_LIMBO, IDS_QW_DEATHMATCH, IDS_QW_CTF, IDS_TEAM_FORTRESS, IDS_OTHER_MOD};
    case ListGame::HexenII: return {IDS_HEXEN2_LIMBO};
    }
    return {};
}

ListDownloadJob::ListDownloadJob(CTarvikDoc& doc, QObject* parent) : QObject(parent), m_doc(doc) {}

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
    if (m_running)
        m_doc.m_bFetching = 0;
}

bool ListDownloadJob::Start(ListGame game)
{
    if (m_running)
        return false;
    int idle = 0;
    if (!m_doc.m_bFetching.compare_exchange_strong(idle, 1))
        return false;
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

void ListDownloadJob::PauseUnlessCancelled(int ms) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_cancel && std::chrono::steady_clock::now() < end)
        Pause(std::min<int>(50, int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        end - std::chrono::steady_clock::now()).count()) + 1));
}

ListDownloadJob::Outcome ListDownloadJob::Download(ListGame game)
{
    Outcome outcome;
    const tarvik::ListGame coreGame = tarvik::ListGame(int(game));
    if (UsesMasters(coreGame, m_setup)) {
        // From masters the game's whole list goes to one category; Quake's
        // "Capture the Flag" is rebuilt first, as with the web lists.
        if (game == ListGame::Quake)
            m_doc.ClassifyCtf();
        outcome.lastOk = FetchFromMasters(m_doc, coreGame, m_setup);
        outcome.succeeded = outcome.lastOk ? 1 : 0;
        return outcome;
    }
    const int pauseMs = game == ListGame::QuakeWorld ? m_setup.quakeWorldPauseMs : 0;
    for (int category : ListSequence(game)) {
        if (m_cancel)
            break;
        const bool ok = FetchCategory(m_doc, category, m_setup);
        if (ok && ListSourceOfCategory(category) != 0)
            ++outcome.succeeded;
        outcome.lastOk = ok;
        PauseUnlessCancelled(pauseMs);
    }
    return outcome;
}

void ListDownloadJob::Run(ListGame game)
{
    const Outcome outcome = Download(game);
    const bool hexenOk = game == ListGame::HexenII && outcome.lastOk;
    if (hexenOk)
        PauseUnlessCancelled(m_setup.hexenPauseMs);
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
    m_running = false;
    if (game == ListGame::Quake)
        m_doc.UpdateAllViews(nullptr, IDS_QUAKE_CTF, &m_doc);
    else if (game == ListGame::HexenII && hexenOk)
        m_doc.UpdateAllViews(nullptr, IDS_HEXEN2_LIMBO, &m_doc);
    emit Finished(int(game), succeeded, cancelled);
}

} // namespace tarvik::ui
