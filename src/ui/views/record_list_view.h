#pragma once
// RecordListView: the report-style list that every list pane is made of. Whole
// rows are selected and highlighted, texts that do not fit end in "...",
// a header click sorts by that column (one direction flag shared by every
// column, see CellListModel), and right- or centre-aligned texts that had to
// be shortened are drawn left-aligned. Columns are as wide as their header
// text plus 15 pixels. The panes below the main list show a CellListModel;
// the main list brings its own record model (the row helpers work on any
// model the view shows).

#include "ui/views/cell_list_model.h"

#include <QTreeView>
#include <vector>

namespace tarvik::ui {

// Background of the list panes under the application's palette: red 215,
// green 200, blue 250 when it is light, a dark purple when it is dark
// (ui/base/theme.h chooses).
QColor ListBackground();

class RecordListView : public ::QTreeView {
    Q_OBJECT
public:
    explicit RecordListView(QWidget* parent = nullptr);

    // The cell model of a pane (not of a view built over another model).
    CellListModel& Model() { return *m_model; }
    const CellListModel& Model() const { return *m_model; }

    // Appends a column as wide as its header text plus 15 pixels (or
    // minimumWidth when larger); -1 for an empty header.
    int AppendColumn(const std::string& header, Qt::Alignment alignment = Qt::AlignLeft, SortAs sortAs = SortAs::Text,
                     int minimumWidth = -1);
    int HeaderWidth(const std::string& header) const;
    // Widens every column whose texts are wider than it, up to maxWidth, so
    // names are not cut to "..." while the pane has room. Never narrows.
    void WidenColumnsToContents(int maxWidth = 280);

    int FirstSelectedRow() const;
    std::vector<int> SelectedRows() const; // ascending
    bool SelectRow(int row);
    void SelectAllRows();
    void DeselectRow(int row);

    // Whether a header click sorts (the rules pane ignores clicks).
    void SetSortOnClick(bool sort) { m_sortOnClick = sort; }

signals:
    void sorted(int column);

protected:
    // A list over another model, which sorts itself (SortByClick).
    RecordListView(QWidget* parent, QAbstractItemModel* model);
    // Sorts by a header click on column; true when the order is now
    // ascending.
    virtual bool SortByClick(int column);
    // Sets every column as wide as its header text plus 15 pixels.
    void SizeColumnsToHeaders();

private:
    void Setup();
    void OnHeaderClicked(int column);

    CellListModel* m_model = nullptr;
    bool m_sortOnClick = true;
};

} // namespace tarvik::ui
