#pragma once
// The main list's model: per row the record it shows (a member, a war, a
// server, a link) and a stable key; texts, pictures and sort values come
// from the record kind's formatter when a view asks (data()), so a row holds
// no text per cell. Code finds a row by its key through a hash (RowOfKey),
// never by a search or by reading a cell.
//
// Filling is one reset (Reset), whatever the number of rows. Server rows
// written by a refresh are queued (QueueServerRow) and reach the rows at
// most about 30 times a second, each flush one dataChanged per run of
// neighbouring rows; a sort takes the queued rows first, a reset drops them.
//
// Server names and maps are shown readable (data/quake_text.h); their
// stored bytes come under QuakeNameDelegate::QuakeBytesRole for the
// delegate that draws them in the game's colours. The location column
// shows the stored location, else the country code of the server's
// address, with the country's flag and its name as the tool tip.
//
// Sorting follows one shared direction flag that every header click
// toggles (it starts ascending, so the first click sorts descending), by
// the formatter's typed sort values (see SortValue). The model sorts its
// own rows, so a QSortFilterProxyModel placed between it and a view only
// needs to filter; it can sort on SortRole too. KeyRole gives a row's key
// through any proxy.

#include "ui/views/list_columns.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QTimer>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {
class CountryLookup;
}

namespace tarvik::ui {

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, SortRole };

    struct Entry {
        int key = -1;
        ListRecord record;
    };

    explicit RecordListModel(QObject* parent = nullptr);

    // Replaces the columns and every row in one reset. Keys must be unique.
    void Reset(ListColumns columns, std::vector<Entry> entries);
    // No columns, no rows.
    void Clear() { Reset(ListColumns::None, {}); }
    ListColumns Columns() const { return m_columns; }
    std::string HeaderText(int column) const;

    int RowOfKey(int key) const; // -1 when no row has it
    int RowKey(int row) const; // -1 for a row that does not exist
    const ListRecord* RecordAt(int row) const;
    const ListRecord* RecordOfKey(int key) const;

    // A refresh's row write, shown at the next flush; dropped when no row
    // has the key by then.
    void QueueServerRow(int key, ServerRow row);
    // Shows the queued rows now.
    void FlushPending();
    bool HasPending() const { return !m_pending.empty(); }
    // Replaces a row's record now (an edit); false when no row has the key.
    bool ReplaceRecord(int key, ListRecord record);

    // The cells as the view shows them (tests, printing).
    std::string CellText(int row, int column) const;
    bool HasCell(int row, int column) const;
    int RowPicture(int row) const;

    // The pictures the row pictures index.
    void SetPictures(std::vector<QIcon> pictures) { m_pictures = std::move(pictures); }

    // Where server rows get their country (ServerRow::country) from; every
    // row is looked up again now and each row that comes in later (a fill,
    // a refresh's write, an edit). Null: no countries.
    void SetCountries(std::shared_ptr<const CountryLookup> countries);
    const CountryLookup* Countries() const { return m_countries.get(); }

    // Sorting: a header click on column.
    void SortByClick(int column);
    bool SortAscending() const { return m_sortAscending; }
    int SortColumn() const { return m_sortColumn; }
    void Sort(int column, bool ascending);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override { Sort(column, order == Qt::AscendingOrder); }

private:
    void IndexKeys();
    void Locate(ListRecord& record) const;

    ListColumns m_columns = ListColumns::None;
    int m_columnCount = 0;
    std::vector<Entry> m_rows;
    std::unordered_map<int, int> m_rowOfKey;
    std::vector<std::pair<int, ServerRow>> m_pending; // queued writes, in arrival order
    QTimer m_flushTimer;
    std::vector<QIcon> m_pictures;
    std::shared_ptr<const CountryLookup> m_countries;
    bool m_sortAscending = true;
    int m_sortColumn = 0;
};

// The shown text of a record's bytes (Latin-1), and back.
QString Latin1(const std::string& text);
std::string Bytes(const QString& text);

} // namespace tarvik::ui
