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
#include "ui/views/list_columns.h"

#include <QDialog>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tarvik::ui {

// A record page: fields filled from a record, validated on OK.
class RecordPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Checks the fields; on a bad entry tells the user, puts the focus on the
    // field and returns false (the sheet stays open).
    virtual bool Validate() { return true; }
};

class QPropClanMember : public RecordPage {
    Q_OBJECT
public:
    explicit QPropClanMember(const ClanMember& member, QWidget* parent = nullptr);
    // member with every field of the page written into it.
    ClanMember Result(ClanMember member) const;

private:
    QLineEdit *m_name, *m_realName, *m_email, *m_rank, *m_webUrl, *m_comment;
    QComboBox* m_connection;
};

class QPropClanWar : public RecordPage {
    Q_OBJECT
public:
    // clanName is shown in "Clan" and never written back.
    QPropClanWar(const ClanWar& war, const std::string& clanName, QWidget* parent = nullptr);
    bool Validate() override;
    // Call after Validate succeeded. The game type comes back in capitals.
    ClanWar Result(ClanWar war) const;

private:
    QLineEdit *m_clan, *m_homeFrags, *m_enemy, *m_enemyFrags, *m_level, *m_setting, *m_comment;
    QComboBox* m_gameType;
};

class QPropClanServer : public RecordPage {
    Q_OBJECT
public:
    explicit QPropClanServer(const ClanServer& server, QWidget* parent = nullptr);
    // Name, address, port and IP written into server.
    ClanServer Result(ClanServer server) const;
    // The two lookup buttons. Each runs its lookup on a worker thread; the
    // page stays usable and the other field is filled when the answer comes
    // ("0.0.0.0" when the lookup fails). A field that is empty or "0.0.0.0"
    // gets its message instead.
    void GetIpByAddress();
    void GetAddressByIp();
    // True while a lookup runs (the two buttons are disabled meanwhile).
    bool LookupRunning() const { return m_lookups > 0; }

signals:
    void LookupFinished();

private:
    void StartLookup(bool forward, const std::string& text);

    QLineEdit *m_name, *m_address, *m_ip;
    QComboBox* m_port;
    QPushButton *m_getAddress, *m_getIp;
    int m_lookups = 0;
};

class QPropClanLink : public RecordPage {
    Q_OBJECT
public:
    explicit QPropClanLink(const ClanLink& link, QWidget* parent = nullptr);
    ClanLink Result(ClanLink link) const;
    // "Launch Web": opens the address now in the "Link" field.
    void LaunchWeb();

private:
    QLineEdit *m_name, *m_url;
};

// A modal one-page sheet: the page under its caption, OK and Cancel. OK
// first validates the page.
class RecordSheet : public QDialog {
    Q_OBJECT
public:
    RecordSheet(const QString& title, RecordPage* page, const QString& pageCaption, QWidget* parent = nullptr);
    RecordPage* Page() const { return m_page; }
    QTabWidget* Tabs() const { return m_tabs; }

public slots:
    void accept() override;

private:
    RecordPage* m_page;
    QTabWidget* m_tabs;
};

// Sheet titles.
inline constexpr const char* kMemberSheetTitle = "Clan Member Record";
inline constexpr const char* kWarSheetTitle = "Clan War Record";
inline constexpr const char* kServerSheetTitle = "Server Property";
inline constexpr const char* kLinkSheetTitle = "Clan Link Bookmark";

// Each shows its sheet modally; true (and the record edited) on OK.
bool EditMember(ClanMember& member, QWidget* parent);
bool EditWar(ClanWar& war, const std::string& clanName, QWidget* parent);
bool EditServer(ClanServer& server, QWidget* parent);
bool EditLink(ClanLink& link, QWidget* parent);

// What the window does after Add.
struct AddOutcome {
    bool added = false;       // a record was stored
    bool rebuildList = false; // rebuild the main list (tabs 0 to 3, OK or Cancel)
};

// Add by tab index. The document is marked modified first, also when the
// sheet is cancelled. Tabs 0 to 3 show a new record of their kind and store
// it on OK (members, wars numbered one above the last, frequent servers,
// links). Any other tab shows no dialog: selectedServer (the main list's
// first selected server, when there is one) joins the frequent servers.
AddOutcome AddRecordForTab(CTarvikDoc& doc, int tab, const std::optional<ClanServer>& selectedServer,
                           QWidget* parent);

// The main list's first selected row, as the Property command needs it,
// taken from the row's record.
struct SelectedRow {
    int row = -1;           // -1: no row selected
    std::string firstCell;  // member nickname or war number
    std::string linkUrl;    // the link's address (link mode)
    std::string ip, port;   // the server's address (server modes)
    int key = -1;           // the row's key in the main list
};

// What the window does after Property: rewrite one row (by key) and select
// a row again.
struct RowRewrite {
    bool rewrite = false;           // false: nothing happened
    int row = -1;                   // the record's place in its document list
    std::vector<std::string> cells; // the row's texts from column 0 (the record's)
    int picture = -1;               // -1: keep the row's picture
    int selectRow = -1;             // the row to select again
    bool accepted = false;          // the sheet ended with OK
    int key = -1;                   // the row to rewrite and select again
    std::optional<ListRecord> record; // what that row shows now
};

// Property by view mode: 0 member, 1 war (no selected row means war 1), 3
// link, any other mode the server in that mode's list. Members, wars and
// links are keyed by their place in the document; a server row keeps the
// selected row's key.
RowRewrite EditRecordForMode(CTarvikDoc& doc, long mode, const SelectedRow& selected, QWidget* parent);

// The cells of a row as the main list shows them (from the row formatters).
std::vector<std::string> MemberCells(const ClanMember& member, const std::string& spotted = {});
std::vector<std::string> WarCells(const ClanWar& war);
int WarPicture(const ClanWar& war);
std::vector<std::string> LinkCells(const ClanLink& link);
std::vector<std::string> ServerCells(const ClanServer& server, bool withMapAndPlayers);

} // namespace tarvik::ui
