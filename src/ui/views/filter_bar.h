#pragma once
// FilterBar: the bar above the main list in the server views (frequent
// servers, categories, search results) that narrows the list to the servers
// worth joining: a search field (Ctrl+K or "/" put the cursor there, Escape
// empties it, the list follows as you type), "Hide empty", "Hide full",
// "Hide no answer", a maximum ping, the game, the mod and the country (the
// mods and countries of the servers in the list). "Clear" resets them all.
//
// The bar hides rows only (through the view's ServerFilterProxy): the lists,
// the files and what a refresh asks never change with it. Its state is kept
// in the settings store (ServerFilter::Load/Store), so the next start shows
// the same choices. The count label ("12 of 40 servers shown") is meant for
// the status bar; it is empty while no filter is set.

#include "data/server_filter.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace tarvik::ui {

class MainListView;

class FilterBar : public QWidget {
    Q_OBJECT
public:
    // Follows view: shows itself in its server modes only, filters its rows.
    explicit FilterBar(MainListView& view, QWidget* parent = nullptr);
    ~FilterBar() override;

    ServerFilter Filter() const;
    // Shows filter in the bar, applies it and stores it at once (typing
    // and clicks store it a moment after the last change).
    void SetFilter(const ServerFilter& filter);
    void Clear() { SetFilter(ServerFilter{}); }
    void FocusSearch();

    QLabel* CountLabel() const { return m_count; }
    QLineEdit* SearchField() const { return m_search; }
    // The mods and countries offered now (after the list changed, at most
    // a moment later; UpdateChoices does it at once).
    void UpdateChoices();
    QString CountText() const;

signals:
    void filterChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    void StoreNow();
    void ShowFilter(const ServerFilter& filter);
    void UpdateCount();
    void FollowMode();

    MainListView& m_view;
    QLineEdit* m_search;
    QCheckBox* m_hideEmpty;
    QCheckBox* m_hideFull;
    QCheckBox* m_hideNoAnswer;
    QSpinBox* m_maxPing;
    QComboBox* m_game;
    QComboBox* m_mod;
    QComboBox* m_country;
    QToolButton* m_clear;
    QLabel* m_count;
    QTimer m_choicesTimer;
    QTimer m_storeTimer; // the settings file is written once typing pauses
    ServerFilter m_applied; // what the view shows now (the view may go first)
    bool m_showing = false; // widgets being set from a filter: no Apply
};

} // namespace tarvik::ui
