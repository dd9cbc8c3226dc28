#pragma once
// What a refresh worker needs from the main list view. The view implements
// this; the workers in refresh_workers.h and the RefreshRunner use it from a
// worker thread, and the tests use a fake.
//
// Threads. Every function may be called from the worker thread.
// - MainWindowExists, RefreshRunning and ViewMode are asked very often (the
//   parallel refresh asks them every few milliseconds): answer them from
//   atomics, never by waiting for the GUI thread.
// - Document and QueryEngine return objects that live as long as the view.
// - SelectedRows, CellText, WriteServerRow and DeselectRow touch the list:
//   the view carries them to the GUI thread and waits for them (calls keep
//   their order). Once the main window is being torn down they may return at
//   once without doing anything; the worker notices MainWindowExists() and
//   ends on its own.

#include "data/clan_server.h"

#include <array>
#include <string>
#include <vector>

namespace tarvik {

class CTarvikDoc;
class TKquery;

// Columns of a server row.
enum ServerColumn : int {
    kServerNameColumn = 0,
    kServerAddrColumn = 1,
    kPingColumn = 2,
    kIpAddrColumn = 3,
    kPortColumn = 4,
    kLocationColumn = 5,
    kMapColumn = 6,
    kPlayersColumn = 7,
    kServerColumnCount = 8,
};

class RefreshTarget {
public:
    virtual ~RefreshTarget() = default;

    // Cheap and thread-safe (atomics).
    virtual bool MainWindowExists() const = 0;
    virtual bool RefreshRunning() const = 0;
    virtual int ViewMode() const = 0;

    // Owned by the view; nullptr when it has no document.
    virtual CTarvikDoc* Document() = 0;
    // The view's long-lived engine; only one refresh uses it at a time.
    virtual TKquery& QueryEngine() = 0;

    // Row operations, carried to the GUI thread.
    // Indexes of the selected rows, lowest first.
    virtual std::vector<int> SelectedRows() = 0;
    // The text of a cell ("" for a row or column that does not exist).
    virtual std::string CellText(int row, int column) = 0;
    // Writes a server row: the eight cells of ServerRowTexts(server) and the
    // row picture. For the selection refresh row is a row index of the
    // view. For the whole-list refresh row is the server's index in the
    // list: the list was emptied before the refresh, rows arrive in any
    // order (the parallel refresh writes them as answers come in) and rows
    // whose picture is 0 are never written, so the view puts the row where
    // list order puts it, or rewrites the one it already has for that
    // entry.
    virtual void WriteServerRow(int row, const ClanServer& server, int picture) = 0;
    // Clears the row's selected state.
    virtual void DeselectRow(int row) = 0;
};

// The eight texts of a server row: name, host name, ping text, IP, port,
// location, and map and players only when the ping is below 9000.
std::array<std::string, kServerColumnCount> ServerRowTexts(const ClanServer& server);

} // namespace tarvik
