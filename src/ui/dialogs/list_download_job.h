#pragma once
// ListDownloadJob: runs one game's "Get Latest Server List" sequence on a
// worker thread, so the window stays responsive during the downloads and
// pauses. The document's m_bFetching flag is set from Start until the end
// (the three commands and "Go" are disabled meanwhile). Progress goes through
// the main-frame link, as for every network client. At the end, on the GUI
// thread, the flag is cleared and the views are told what changed: the Quake
// sequence updates with "Capture the Flag" (61456), a successful Hexen II
// download with its "Limbo" (61453), each with the document as hint object
// (so the tree recounts and the main list switches); the QuakeWorld sequence
// sends no update.
//
// The downloads are the core's (DownloadGameLists: masters or the web
// sequence of ListSequence); a successful Hexen II download waits
// hexenPauseMs before its update. Cancel ends the sequence before its next
// category; a category is always filled whole or left as it was.
//
// Entry points for the window: the three "Get Latest Server List" commands
// call Start with their game; "Go" calls Start with ListGameOfName(chosen
// text); CanStart gives the enabling; the Refresh toggle switched off (or
// the window closing) calls Cancel.

#include "data/clan_document.h"
#include "net/server_list_fetch.h"

#include <QObject>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::ui {

// "quake", "quakeworld" or "hexen ii" in any case; nothing for other games.
std::optional<ListGame> ListGameOfName(const std::string& name);

class ListDownloadJob : public QObject {
    Q_OBJECT
public:
    explicit ListDownloadJob(ClanDocument& doc, QObject* parent = nullptr);
    // Cancels a running sequence and waits for it (handling the GUI
    // thread's events meanwhile, so its progress reports get through).
    ~ListDownloadJob() override;

    // Source replacements and pauses (tests, special set-ups).
    void SetSetup(ListFetchSetup setup) { m_setup = std::move(setup); }

    // Starts the game's sequence; false when a download already runs.
    bool Start(ListGame game);
    void Cancel() { m_cancel = true; }
    bool Running() const { return m_running; }
    // The commands' enabling: no download running for the document.
    static bool CanStart(const ClanDocument& doc) { return doc.m_bFetching == 0; }

signals:
    // On the GUI thread after the views were updated: the game, how many
    // downloads succeeded, and whether Cancel cut the sequence short.
    void Finished(int game, int succeeded, bool cancelled);

private:
    void Run(ListGame game);
    void Complete(ListGame game, int succeeded, bool cancelled, bool hexenOk);

    ClanDocument& m_doc;
    ListFetchSetup m_setup;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_workerDone{true};
};

} // namespace tarvik::ui
