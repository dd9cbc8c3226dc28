/*
 * Holds the list's records in a vector and serves their texts, pictures and sort values to Qt
 * views. Records are found through a map from key to row, which has to be rebuilt whenever rows
 * move. Reset replaces all rows at once, while single server answers wait in a queue until the
 * timer or another caller flushes them as one batch. Sorting, replacing a record and changing the
 * country lookup flush that queue first, so they work on the newest answers. When a lookup is set,
 * server rows get their country code as they are stored.
 */
#include "ui/views/record_list_model.h"

#include "data/quake_text.h"
#include "query/country_lookup.h"
#include "ui/base/flag_icons.h"
#include "ui/views/quake_name_delegate.h"

#include <algorithm>
#include <numeric>

namespace tarvik::ui {

namespace {
constexpr int kFlushInterval = 33; // ms: at most about 30 repaints a second
} // namespace

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The first queued row sets the deadline and later ones join its batch, so a steady stream of
    // answers cannot put off the flush.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushInterval);
    connect(&m_flushTimer, &QTimer::timeout, this, &RecordListModel::FlushPending);
}

void RecordListModel::Reset(ListColumns columns, std::vector<Entry> entries)
{
    // Queued writes belong to the rows being replaced: the new rows come
    // from the stored entries, which already hold those answers.
    m_pending.clear();
    m_flushTimer.stop();
    beginResetModel();
    m_columns = columns;
    m_columnCount = int(ColumnHeaders(columns).size());
    m_rows = std::move(entries);
    if (m_countries)
        for (Entry& e : m_rows)
            Locate(e.record);
    // Has to be done before endResetModel, because views react to that signal at once and may look
    // up keys.
    IndexKeys();
    endResetModel();
}

// Writes the country code into a server record; an address without a known country gets an empty
// code, and other records are left alone. Without a lookup the old code stays, which is why
// SetCountries clears it first.
void RecordListModel::Locate(ListRecord& record) const
{
    auto* server = std::get_if<ServerRow>(&record);
    if (!server || !m_countries)
        return;
    const auto country = m_countries->Lookup(server->ip, server->port);
    server->country = country ? country->code : std::string();
}

void RecordListModel::SetCountries(std::shared_ptr<const CountryLookup> countries)
{
    FlushPending();
    m_countries = std::move(countries);
    for (Entry& e : m_rows) {
        if (auto* server = std::get_if<ServerRow>(&e.record)) {
            server->country.clear();
            Locate(e.record);
        }
    }
    if (!m_rows.empty() && m_columns == ListColumns::Servers)
        emit dataChanged(index(0, kLocationColumn), index(int(m_rows.size()) - 1, kLocationColumn));
}

// If two rows share a key, emplace keeps the first and the later one cannot be reached by key.
// Keys also have to be zero or more, as -1 stands for no key.
void RecordListModel::IndexKeys()
{
    m_rowOfKey.clear();
    m_rowOfKey.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rowOfKey.emplace(m_rows[i].key, int(i));
}

std::string RecordListModel::HeaderText(int column) const
{
    const auto headers = ColumnHeaders(m_columns);
    return column >= 0 && column < int(headers.size()) ? std::string(headers[std::size_t(column)]) : std::string();
}

int RecordListModel::RowOfKey(int key) const
{
    const auto it = m_rowOfKey.find(key);
    return it == m_rowOfKey.end() ? -1 : it->second;
}

int RecordListModel::RowKey(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].key : -1;
}

// The pointer reaches into m_rows: it dangles after Reset or Sort, and a flush can overwrite the
// record behind it.
const ListRecord* RecordListModel::RecordAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[std::size_t(row)].record : nullptr;
}

const ListRecord* RecordListModel::RecordOfKey(int key) const
{
    return RecordAt(RowOfKey(key));
}

// The row shows only after the flush. Two answers for one key are applied in the order they were
// queued, so the last one wins.
void RecordListModel::QueueServerRow(int key, ServerRow row)
{
    m_pending.emplace_back(key, std::move(row));
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void RecordListModel::FlushPending()
{
    m_flushTimer.stop();
    if (m_pending.empty())
        return;
    std::vector<int> changed;
    changed.reserve(m_pending.size());
    for (auto& [key, row] : m_pending) {
        const int at = RowOfKey(key);
        // The key may have left the list since the row was queued; its answer is then dropped.
        if (at < 0)
            continue;
        m_rows[std::size_t(at)].record = std::move(row);
        Locate(m_rows[std::size_t(at)].record);
        changed.push_back(at);
    }
    // Emptied before the signals below, so a slot that queues or flushes again starts from an
    // empty queue.
    m_pending.clear();
    if (changed.empty() || m_columnCount == 0)
        return;
    std::sort(changed.begin(), changed.end());
    // Joins neighbouring rows into one signal: rows 3, 4, 4, 7 give the ranges 3 to 4 and 7 to 7.
    // The test with <= also takes in a row that was written twice.
    for (std::size_t i = 0; i < changed.size();) {
        std::size_t j = i;
        while (j + 1 < changed.size() && changed[j + 1] <= changed[j] + 1)
            ++j;
        emit dataChanged(index(changed[i], 0), index(changed[j], m_columnCount - 1));
        i = j + 1;
    }
}

bool RecordListModel::ReplaceRecord(int key, ListRecord record)
{
    // A queued older answer for this key would otherwise overwrite the new record at the next
    // flush.
    FlushPending();
    const int row = RowOfKey(key);
    if (row < 0)
        return false;
    m_rows[std::size_t(row)].record = std::move(record);
    Locate(m_rows[std::size_t(row)].record);
    if (m_columnCount > 0)
        emit dataChanged(index(row, 0), index(row, m_columnCount - 1));
    return true;
}

// Tells a column the record has no text for from one whose text is empty; CellText returns an
// empty string for both.
bool RecordListModel::HasCell(int row, int column) const
{
    const ListRecord* record = RecordAt(row);
    return record && column >= 0 && column < m_columnCount && RecordText(*record, column).has_value();
}

std::string RecordListModel::CellText(int row, int column) const
{
    const ListRecord* record = RecordAt(row);
    if (!record || column < 0 || column >= m_columnCount)
        return {};
    return RecordText(*record, column).value_or(std::string());
}

int RecordListModel::RowPicture(int row) const
{
    const ListRecord* record = RecordAt(row);
    return record ? RecordPicture(*record) : -1;
}

void RecordListModel::Sort(int column, bool ascending)
{
    if (column < 0)
        return;
    FlushPending();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> keys;
    keys.reserve(std::size_t(before.size()));
    // Persistent indexes, such as those of a view's selection, are remembered by key, since their
    // row numbers mean nothing after the move.
    for (const auto& idx : before)
        keys.push_back(idx.isValid() ? m_rows[std::size_t(idx.row())].key : -1);

    // Each row's value is taken once; the texts they point into stay put
    // until the rows are moved below.
    std::vector<SortValue> values;
    values.reserve(m_rows.size());
    for (const auto& e : m_rows)
        values.push_back(RecordSortValue(e.record, column));
    // order[i] becomes the old row that ends up at row i: the values 30, 10, 20 sorted ascending
    // give 1, 2, 0.
    std::vector<std::size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Descending swaps the operands instead of reversing the result, so equal rows keep their
        // present order both ways.
        return ascending ? SortLess(values[a], values[b]) : SortLess(values[b], values[a]);
    });
    std::vector<Entry> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    IndexKeys();

    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) {
        const int row = keys[std::size_t(i)] < 0 ? -1 : RowOfKey(keys[std::size_t(i)]);
        after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    // Qt expects this between the two layout signals; without it, selections would stay on row
    // numbers that now hold other records.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RecordListModel::SortByClick(int column)
{
    m_sortColumn = column;
    m_sortAscending = !m_sortAscending;
    Sort(column, m_sortAscending);
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= m_columnCount)
        return {};
    const Entry& e = m_rows[std::size_t(index.row())];
    const auto* server = std::get_if<ServerRow>(&e.record);
    const bool quakeText = server && (index.column() == kServerNameColumn || index.column() == kMapColumn);
    // A server without a known country gets no flag, and its tooltip falls back to the cell's
    // text.
    const bool countryCell = server && index.column() == kLocationColumn && !server->country.empty();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
        const std::string text = RecordText(e.record, index.column()).value_or(std::string());
        if (countryCell && role == Qt::ToolTipRole) {
            const std::string name = CountryName(server->country);
            return Latin1(name.empty() ? server->country : name);
        }
        return quakeText ? ReadableQString(text) : Latin1(text);
    }
    case QuakeNameDelegate::QuakeBytesRole: {
        // An empty answer here makes QuakeNameDelegate paint the cell in the plain way.
        if (!quakeText)
            return {};
        const std::string text = RecordText(e.record, index.column()).value_or(std::string());
        return QByteArray(text.data(), qsizetype(text.size()));
    }
    case Qt::DecorationRole: {
        if (countryCell) {
            const QIcon flag = FlagIcons::Shared().Icon(server->country);
            return flag.isNull() ? QVariant() : QVariant(flag);
        }
        if (index.column() != 0)
            return {};
        const int picture = RecordPicture(e.record);
        if (picture >= 0 && picture < int(m_pictures.size()))
            return m_pictures[std::size_t(picture)];
        return {};
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case KeyRole: return e.key;
    case SortRole: {
        const SortValue v = RecordSortValue(e.record, index.column());
        switch (v.kind) {
        // Numbers stay numbers so that they can be compared by size: as text, 100 would come
        // before 20.
        case SortValue::Number: return v.number;
        case SortValue::Text:
            return v.quake ? ReadableQString(v.text) : QString::fromLatin1(v.text.data(), qsizetype(v.text.size()));
        case SortValue::None: return {};
        }
        return {};
    }
    default: return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columnCount)
        return {};
    const QString header = Latin1(HeaderText(section));
    if (role == Qt::DisplayRole)
        return header;
    if (role == Qt::AccessibleTextRole) // the visible words, without padding
        return header.trimmed();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && m_columns == ListColumns::Servers && section == kLocationColumn && m_countries
        && m_countries->DatabaseOn()) {
        // The database's licence asks for its attribution where its
        // countries are shown.
        const std::string type = m_countries->Database()->Type();
        const std::string& path = m_countries->Database()->Path();
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare file name is
        // kept whole.
        const std::string file = path.substr(path.find_last_of('/') + 1);
        QString tip = QStringLiteral("Countries from %1 (%2)").arg(Latin1(file), Latin1(type));
        if (file.rfind("dbip", 0) == 0 || type.find("DBIP") != std::string::npos)
            tip += QStringLiteral(": IP Geolocation by DB-IP (https://db-ip.com)");
        return tip;
    }
    return {};
}

} // namespace tarvik::ui
