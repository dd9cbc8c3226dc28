#pragma once
// The rows of a report-style list: per row a picture and the texts of its
// cells (the row record and its further cells), per column a header text,
// an alignment and how the column sorts. Texts are the records' 8-bit bytes,
// shown as Latin-1.
//
// Sorting follows one shared direction flag that every header click toggles
// (it starts ascending, so the first click sorts descending). Text columns
// compare bytes; number columns compare the number the text starts with, so
// "10ms" sorts after "9ms". A row without a cell in the sort column compares
// below every row that has one, so it lands last in descending order.
//
// Every row also carries a key: the position it was given when it was
// inserted (the index into the list it shows). Workers address rows by key,
// so their writes land on the right row even after the user sorted.

#include <QAbstractTableModel>
#include <QIcon>
#include <optional>
#include <string>
#include <vector>

namespace tarvik::ui {

enum class SortAs { Text, Number };

class CellListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CellListModel(QObject* parent = nullptr);

    // Columns.
    int AppendColumn(const std::string& header, Qt::Alignment alignment = Qt::AlignLeft, SortAs sortAs = SortAs::Text);
    void DeleteColumns(int n); // removes the first column n times
    void RemoveAllColumns() { DeleteColumns(columnCount()); }
    std::string HeaderText(int column) const;

    // Rows. InsertRow returns the row index or -1.
    int InsertRow(int row, const std::string& text, int picture = -1, int key = -1);
    int SetCellText(int row, int column, const std::string& text);
    void ReplaceCellText(int row, int column, const std::string& text);
    void SetRowPicture(int row, int picture);
    int RowPicture(int row) const;
    std::string CellText(int row, int column) const;
    bool HasCell(int row, int column) const;
    int RowKey(int row) const;
    int RowOfKey(int key) const; // -1 when no row has it
    void RemoveAllRows();
    void RemoveRow(int row);

    // The pictures the row picture indexes select.
    void SetPictures(std::vector<QIcon> pictures) { m_pictures = std::move(pictures); }

    // Columns (by number, whatever their headers) whose texts are in the
    // game's character set: shown readable (data/quake_text.h), with the
    // stored bytes under QuakeNameDelegate::QuakeBytesRole.
    void SetQuakeColumns(std::vector<int> columns) { m_quakeColumns = std::move(columns); }

    // Sorting: a header click on column.
    void SortByClick(int column);
    bool SortAscending() const { return m_sortAscending; }
    int SortColumn() const { return m_sortColumn; }
    void Sort(int column, bool ascending);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Column {
        std::string header;
        Qt::Alignment alignment;
        SortAs sortAs;
    };
    struct Row {
        int key = -1;
        int picture = -1;
        std::vector<std::optional<std::string>> cells;
    };
    bool Less(const Row& a, const Row& b, int column, SortAs sortAs) const;

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    std::vector<QIcon> m_pictures;
    std::vector<int> m_quakeColumns;
    bool m_sortAscending = true;
    int m_sortColumn = 0;
};

// The number a shown text starts with, in the text's own unit: "%dms",
// "%ds" and "%dm" pings become milliseconds, "3/16" gives 3. Nothing for a
// text that does not start with a digit or a minus sign and digit.
std::optional<double> LeadingNumber(const std::string& text);

QString Latin1(const std::string& text);
std::string Bytes(const QString& text);

} // namespace tarvik::ui
