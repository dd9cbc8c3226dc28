#pragma once
// The refresh workers: ask the servers of the rows a job names (the whole
// list the view shows, or its selected rows), store each answer in the list
// and send the server's row to the view, reporting on the main window's status line and
// progress bar (through NetworkJob and the main-frame link).
//
// Per server: the status line names it and the bar moves; the kinds Quake,
// QuakeWorld and Hexen II are tried in that order and the first that does not
// time out is kept. No answer at all: a "TIMEOUT" row (ping 9999, no map or
// players) and the stored entry is left as it was. Otherwise the answer
// replaces the stored entry (UpdateServer; it keeps the host name the query
// found), and unless its picture is 0 the row is rewritten showing the
// address and location the list had, and deselected. The selection refresh
// also deselects rows with picture 0.
//
// Early ends (exit code 1): the main window is gone (no clean-up), the
// refresh-running flag was cleared ("Progress Interrupted" on the status line
// for the whole list, an empty text for a selection), the view mode changed
// (empty text), or the job was cancelled by its runner (no clean-up: a newer
// job follows, or the view is going away). Every early end except the silent
// ones clears the status line and ends the refresh. A result that arrives
// after the mode changed or the job was cancelled is neither stored nor shown.
// Normal end (exit code 0): the bar at its last step, 100 ms, status cleared,
// refresh ended.
//
// Rows name their server by address: a row whose server is no longer in the
// list is skipped (it still counts as a step).
//
// Two ways of asking:
// - one at a time (RefreshAllWorker, RefreshSelectedWorker): one server
//   after the other, the kinds in turn, each a QueryServer job; a silent
//   server costs three time-outs (about 6 s);
// - parallel (ParallelRefreshWorker): one QueryServers job asking every kind
//   at once with many servers in flight; the same rows and stored entries,
//   the status line naming each server as it is taken up and the bar
//   counting finished servers. Names and bar travel in each finished
//   server's one update, so the engine's loop never waits for the window.

#include "refresh/refresh_settings.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class ServerList;
class RefreshTarget;
class QueryEngine;

// A row to ask: its key in the view and the address its record shows.
struct RefreshRow {
    int key = -1;
    std::string ip;
    std::string port;
};

// What a refresh was asked to do, taken on the GUI thread when it was asked:
// the workers never read the view.
struct RefreshJob {
    int id = 0; // sent back with every update
    bool selection = false; // the selected rows only
    std::vector<RefreshRow> rows; // the rows to ask, in the order to ask them
    int mode = 0; // the view mode at the request
    std::vector<std::string> nicknames; // MemberNicknames of the document
    RefreshSettings settings;
    // Set by the runner to end the job quietly (superseded or shutting down).
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);

    // Every entry of list, keyed by its place (tests, benchmarks, a list
    // without a view).
    static std::vector<RefreshRow> RowsOf(const ServerList& list);
};

// One at a time.
int RefreshAllWorker(RefreshTarget& target, QueryEngine& engine, const RefreshJob& job);
int RefreshSelectedWorker(RefreshTarget& target, QueryEngine& engine, const RefreshJob& job);
// Many at once (job.settings.serversInFlight), whole list or selection.
int ParallelRefreshWorker(RefreshTarget& target, QueryEngine& engine, const RefreshJob& job);
// The worker that job.selection and job.settings call for.
int RunRefreshJob(RefreshTarget& target, QueryEngine& engine, const RefreshJob& job);

} // namespace tarvik
