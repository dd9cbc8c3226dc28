#pragma once
// The two panes below the main list that show the selected server in
// depth, from what the server list stored at its last query (they ask no
// server themselves):
// - PlayersPane (players): "Num", "Player Name", "Frags", "Ping" ("---" when
//   the server sent none or an unusable one), "PlayTime" (hours and minutes),
//   "Shirt" and "Pants" (colour names); a header click sorts the players by
//   that column (PlayerLess) until the next fill;
// - RulesPane (rules): one "Game Rules" column, one row per rule; header
//   clicks do nothing.
// Both follow the view mode of the document's updates and are empty in the
// member, war and link modes. The main list's selected server reaches them
// through the server source (its FirstSelectedServer); call Fill() when the
// main list's selection changes (click, Up/Down keys).

#include "data/clan_document.h"
#include "data/clan_server.h"
#include "data/document_observer.h"
#include "ui/views/record_list_view.h"

#include <functional>

namespace tarvik {
class ClanDocument;
}

namespace tarvik::ui {

// Copies the main list's first selected server into its argument; false
// when no row is selected or its server is not in the shown list.
using ServerSource = std::function<bool(ClanServer&)>;

// What both panes below the main list share: they follow the document's
// view mode and show their own copy of the main list's selected server.
class ServerDetailPane : public RecordListView, public DocumentObserver {
public:
    explicit ServerDetailPane(QWidget* parent = nullptr) : RecordListView(parent) { }
    ~ServerDetailPane() override { SetDocument(nullptr); }

    // Follows the document's updates (nullptr: none).
    void SetDocument(ClanDocument* doc) { ObserveDocument(this, m_doc, doc); }
    void SetServerSource(ServerSource source) { m_source = std::move(source); }
    // Document update: the hint is the new view mode.
    void OnUpdate(DocumentObserver*, long hint, void*) override
    {
        m_mode = int(hint);
        Fill();
    }
    void SetViewMode(int mode) { m_mode = mode; }
    int ViewMode() const { return m_mode; }
    // The pane's own copy of the server it shows.
    const ClanServer& Server() const { return m_server; }

    virtual void Fill() = 0;

protected:
    int m_mode = 0;
    ClanServer m_server;
    ServerSource m_source;
    ClanDocument* m_doc = nullptr;
};

class PlayersPane : public ServerDetailPane {
    Q_OBJECT
public:
    explicit PlayersPane(QWidget* parent = nullptr);

    void Fill() override;
    // A click on column (from 0): sorts the shown players by it.
    void SortPlayers(int column);

    // Header texts, trailing spaces included.
    static const std::vector<std::string>& ColumnHeaders();

private:
    void AddPlayerRows();
};

class RulesPane : public ServerDetailPane {
    Q_OBJECT
public:
    static constexpr const char* kHeader = "Game Rules                          ";

    explicit RulesPane(QWidget* parent = nullptr);

    void Fill() override;
};

// The texts of a player row, as the players pane shows them.
std::vector<std::string> PlayerRowTexts(const ClanMember& player);

} // namespace tarvik::ui
