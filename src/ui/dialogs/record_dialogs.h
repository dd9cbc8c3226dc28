#pragma once
// The record dialogs: one-page sheets that create and edit a member
// ("MemberPage"), a war ("Property Page", clan war), a server ("Server
// Address") and a web link ("Property Page", web information), and the two
// dispatchers the window calls:
//   AddRecordForTab       - the Add command (Insert, the "Add" button, the
//                           frequent-server context menu's "Add Item"), by the
//                           control pad's tab index;
//   EditRecordForMode     - the Property command (Enter, double click on a
//                           member or war row, context menu), by view mode.
// Both only need the clan document, plain values from the list and a parent
// widget; they tell the caller what to do with its list afterwards.

#include "data/clan_document.h"
#include "ui/dialogs/link_dialog.h"
#include "ui/dialogs/member_dialog.h"
#include "ui/dialogs/server_dialog.h"
#include "ui/dialogs/war_dialog.h"
#include "ui/views/list_columns.h"

#include <QDialog>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace tarvik::ui {

// What the window does after Add.
struct AddOutcome {
    bool added = false; // a record was stored
    bool rebuildList = false; // rebuild the main list (tabs 0 to 3, OK or Cancel)
};

// Add by tab index. The document is marked modified first, also when the
// sheet is cancelled. Tabs 0 to 3 show a new record of their kind and store
// it on OK (members, wars numbered one above the last, frequent servers,
// links). Any other tab shows no dialog: selectedServer (the main list's
// first selected server, when there is one) joins the frequent servers.
AddOutcome AddRecordForTab(ClanDocument& doc, int tab, const std::optional<ClanServer>& selectedServer,
                           QWidget* parent);

// The main list's first selected row, as the Property command needs it,
// taken from the row's record.
struct SelectedRow {
    int row = -1; // -1: no row selected
    std::string firstCell; // member nickname or war number
    std::string linkUrl; // the link's address (link mode)
    std::string ip, port; // the server's address (server modes)
    int key = -1; // the row's key in the main list
};

// What the window does after Property: rewrite one row (by key) and select
// a row again.
struct RowRewrite {
    bool rewrite = false; // false: nothing happened
    int row = -1; // the record's place in its document list
    std::vector<std::string> cells; // the row's texts from column 0 (the record's)
    int picture = -1; // -1: keep the row's picture
    int selectRow = -1; // the row to select again
    bool accepted = false; // the sheet ended with OK
    int key = -1; // the row to rewrite and select again
    std::optional<ListRecord> record; // what that row shows now
};

// Property by view mode: 0 member, 1 war (no selected row means war 1), 3
// link, any other mode the server in that mode's list. Members, wars and
// links are keyed by their place in the document; a server row keeps the
// selected row's key.
RowRewrite EditRecordForMode(ClanDocument& doc, long mode, const SelectedRow& selected, QWidget* parent);

// The cells of a row as the main list shows them (from the row formatters).
std::vector<std::string> MemberCells(const ClanMember& member, const std::string& spotted = {});
std::vector<std::string> WarCells(const ClanWar& war);
int WarPicture(const ClanWar& war);
std::vector<std::string> LinkCells(const ClanLink& link);
std::vector<std::string> ServerCells(const ClanServer& server, bool withMapAndPlayers);

} // namespace tarvik::ui
