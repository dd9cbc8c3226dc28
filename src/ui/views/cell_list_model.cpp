/*
 * Holds the rows and columns of a list and answers Qt's table model calls from them. Changes go
 * through the insert, set and delete methods, which check their arguments and send the matching
 * model signals, so attached views stay in step. A cell that was never set differs from one
 * holding an empty text: both read as empty, but they sort differently. Sorting moves the stored
 * rows themselves, so a row number is good only until the next sort, while the row's key goes with
 * it.
 */
#include "ui/views/cell_list_model.h"

#include "data/quake_text.h"
#include "ui/views/quake_name_delegate.h"

#include "refresh/server_row_formatter.h"

#include <algorithm>
#include <cstdlib>

namespace tarvik::ui {

QString Latin1(const std::string& text)
{
    // The length is passed along, so a zero byte inside the text does not end it. Each byte
    // becomes one character, and Bytes() turns such a string back into the same bytes; characters
    // outside Latin-1 cannot be kept.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::string Bytes(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::optional<double> LeadingNumber(const std::string& text)
{
    // The qualifier matters: a plain LeadingNumber would find this very function and call itself
    // without end.
    return tarvik::LeadingNumber(text);
}

CellListModel::CellListModel(QObject* parent) : QAbstractTableModel(parent)
{ }

int CellListModel::AppendColumn(const std::string& header, Qt::Alignment alignment, SortAs sortAs)
{
    if (header.empty())
        return -1;
    const int column = int(m_columns.size());
    beginInsertColumns({}, column, column);
    m_columns.push_back({header, alignment, sortAs});
    endInsertColumns();
    return column;
}

void CellListModel::DeleteColumns(int n)
{
    // Callers may ask for more columns than there are: 10 with 7 present removes 7. With none left
    // nothing happens, and no signal is sent.
    n = std::min(n, int(m_columns.size()));
    if (n <= 0)
        return;
    beginRemoveColumns({}, 0, n - 1);
    m_columns.erase(m_columns.begin(), m_columns.begin() + n);
    for (auto& row : m_rows) {
        // Rows may hold fewer cells than there are columns, so each row loses only what it has;
        // the cells that remain move left with their columns.
        const int cut = std::min(n, int(row.cells.size()));
        row.cells.erase(row.cells.begin(), row.cells.begin() + cut);
    }
    endRemoveColumns();
}

std::string CellListModel::HeaderText(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[std::size_t(column)].header : std::string();
}

int CellListModel::InsertRow(int row, const std::string& text, int picture, int key)
{
    if (row < 0)
        return -1;
    // A position past the end appends the row; only a negative one is refused.
    row = std::min(row, int(m_rows.size()));
    beginInsertRows({}, row, row);
    Row r;
    // Counted before the insertion, so the fourth row of a list filled in order gets key 3. Keys
    // are thus never negative, which lets RowKey() and Sort() use -1 for "none".
    r.key = key >= 0 ? key : int(m_rows.size());
    r.picture = picture;
    r.cells.push_back(text);
    m_rows.insert(m_rows.begin() + row, std::move(r));
    endInsertRows();
    return row;
}

int CellListModel::SetCellText(int row, int column, const std::string& text)
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0)
        return -1;
    auto& cells = m_rows[std::size_t(row)].cells;
    // Cells skipped by the resize stay unset: writing column 3 of a row that has only its first
    // cell leaves 1 and 2 without a value, and HasCell() is false for them.
    if (int(cells.size()) <= column)
        cells.resize(std::size_t(column) + 1);
    cells[std::size_t(column)] = text;
    // A text for a column that does not exist yet is stored without a signal, as there is no valid
    // index to report; it shows once the column is appended.
    if (column < columnCount())
        emit dataChanged(index(row, column), index(row, column));
    return 1;
}

void CellListModel::ReplaceCellText(int row, int column, const std::string& text)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    SetCellText(row, column, text);
}

void CellListModel::SetRowPicture(int row, int picture)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[std::size_t(row)].picture = picture;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

int CellListModel::RowPicture(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].picture : -1;
}

bool CellListModel::HasCell(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0)
        return false;
    const auto& cells = m_rows[std::size_t(row)].cells;
    return column < int(cells.size()) && cells[std::size_t(column)].has_value();
}

std::string CellListModel::CellText(int row, int column) const
{
    return HasCell(row, column) ? *m_rows[std::size_t(row)].cells[std::size_t(column)] : std::string();
}

int CellListModel::RowKey(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].key : -1;
}

int CellListModel::RowOfKey(int key) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return int(i);
    return -1;
}

void CellListModel::RemoveAllRows()
{
    // An empty list sends no reset, so listeners to modelReset hear nothing in that case.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CellListModel::RemoveRow(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

// A strict order, as std::stable_sort requires: two rows that both lack the cell are equal, and
// neither is below the other.
bool CellListModel::Less(const Row& a, const Row& b, int column, SortAs sortAs) const
{
    const auto cell = [column](const Row& r) -> const std::optional<std::string>* {
        return column < int(r.cells.size()) && r.cells[std::size_t(column)] ? &r.cells[std::size_t(column)] : nullptr;
    };
    const auto* ca = cell(a);
    const auto* cb = cell(b);
    if (!ca || !cb)
        return !ca && cb; // a row without the cell is below every row with it
    if (sortAs == SortAs::Number) {
        // "9ms" is below "10ms" by number although its bytes are above. "---" has no number and
        // goes below both; two texts without numbers fall through to the byte comparison.
        const auto na = LeadingNumber(**ca);
        const auto nb = LeadingNumber(**cb);
        if (na && nb)
            return *na < *nb;
        if (na || nb)
            return !na; // texts without a number sit below the numbers
    }
    // Bytes as unsigned characters, as the stored texts are.
    return std::lexicographical_compare((*ca)->begin(), (*ca)->end(), (*cb)->begin(), (*cb)->end(),
                                        [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
}

void CellListModel::Sort(int column, bool ascending)
{
    if (column < 0)
        return;
    const SortAs sortAs = column < int(m_columns.size()) ? m_columns[std::size_t(column)].sortAs : SortAs::Text;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Qt wants layoutAboutToBeChanged sent before the persistent indexes are read. Views keep
    // selection and current row in such indexes, so without the mapping below these would stay at
    // the old row numbers and point at other records.
    const QModelIndexList before = persistentIndexList();
    // Each index's row is remembered by key, since row numbers change in the sort: key 5 at row 0
    // may be found at row 7 afterwards.
    std::vector<int> keys;
    for (const auto& idx : before)
        keys.push_back(idx.isValid() ? m_rows[std::size_t(idx.row())].key : -1);
    // Descending swaps the arguments instead of reversing the result, so equal rows keep their
    // present order in both directions.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        return ascending ? Less(a, b, column, sortAs) : Less(b, a, column, sortAs);
    });
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
        const int row = keys[std::size_t(i)] < 0 ? -1 : RowOfKey(keys[std::size_t(i)]);
        after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CellListModel::SortByClick(int column)
{
    m_sortColumn = column;
    m_sortAscending = !m_sortAscending;
    Sort(column, m_sortAscending);
}

int CellListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so Qt expects 0 for a valid parent.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CellListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CellListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= int(m_columns.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    // Decides between two readings of the same bytes: the readable text for display, tooltip and
    // accessibility, and the raw bytes for the delegate that draws the name.
    const bool quake = std::find(m_quakeColumns.begin(), m_quakeColumns.end(), index.column()) != m_quakeColumns.end();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return quake ? ReadableQString(CellText(index.row(), index.column()))
                     : Latin1(CellText(index.row(), index.column()));
    case QuakeNameDelegate::QuakeBytesRole: {
        if (!quake)
            return {};
        const std::string text = CellText(index.row(), index.column());
        return QByteArray(text.data(), qsizetype(text.size()));
    }
    case Qt::DecorationRole:
        // Only the first column carries the picture; -1 or a number past the picture list shows
        // none.
        if (index.column() == 0 && row.picture >= 0 && row.picture < int(m_pictures.size()))
            return m_pictures[std::size_t(row.picture)];
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[std::size_t(index.column())].alignment | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant CellListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return Latin1(m_columns[std::size_t(section)].header);
    if (role == Qt::AccessibleTextRole) // the visible words, without padding
        return Latin1(m_columns[std::size_t(section)].header).trimmed();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

} // namespace tarvik::ui
