#pragma once
// What a refresh needs from the main list. The list's view implements it;
// the workers in refresh_workers.h and the RefreshRunner call it from a
// worker thread, and the tests use a fake.
//
// Threads. Every function may be called from the worker thread, and none
// may make the worker wait for the window: the network never waits for a
// repaint.
// - MainWindowExists, RefreshRunning and ViewMode are asked very often (the
//   parallel refresh asks them every few milliseconds): answer them from
//   atomics.
// - Document returns the object the view shows; it lives as long as the view.
// - ServerFinished and JobEnded are posted to the window's thread (queued,
//   not waited for) and land there in call order. Once there, the view
//   drops a row write when the view mode is no longer the job's or the
//   Refresh toggle was cleared (or a newer job started).

#include "refresh/server_row_formatter.h"

#include <string>
#include <vector>

namespace tarvik {

class ClanDocument;

// One finished server, as one call: its row, its deselection and the
// progress step.
struct ServerUpdate {
    int job = 0; // RefreshJob::id
    int key = -1; // the row's key (RefreshRow::key)
    bool write = false; // rewrite the row with row
    ServerRow row;
    bool deselect = false; // clear the row's selected state
    int progress = -1; // the bar's new position (finished servers); -1: leave it
    // The servers taken up since the previous update (host names), in
    // order; the status line shows the last.
    std::vector<std::string> statuses;
};

class RefreshTarget {
public:
    virtual ~RefreshTarget() = default;

    // Cheap and thread-safe (atomics).
    virtual bool MainWindowExists() const = 0;
    virtual bool RefreshRunning() const = 0;
    virtual int ViewMode() const = 0;

    // Owned by the view; nullptr when it has no document.
    virtual ClanDocument* Document() = 0;

    // A server was asked. Rows arrive in any order (the parallel refresh
    // sends them as answers come in); a key the view no longer shows is
    // dropped.
    virtual void ServerFinished(ServerUpdate update) = 0;
    // The job's worker has returned: sent once per job, after its last
    // ServerFinished, also when it ended early. exitCode as RunRefreshJob.
    virtual void JobEnded(int job, int exitCode) = 0;
};

} // namespace tarvik
