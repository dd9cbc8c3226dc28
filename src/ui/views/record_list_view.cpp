/*
 * Sets up a tree view as a flat list of whole rows and gives its panes helpers that select, size
 * and sort. Both constructors end in Setup: one makes a cell model of its own, the other takes a
 * derived class's model and leaves m_model null, so AppendColumn and SortByClick test it first. A
 * header click runs OnHeaderClicked, which asks the virtual SortByClick for the new direction,
 * then sets the sort arrow and emits sorted. The delegate installed by Setup shortens and aligns
 * each text when it is drawn.
 */
#include "ui/views/record_list_view.h"

#include "ui/base/theme.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>

namespace tarvik::ui {

QColor ListBackground()
{
    return ListColoursFor(QPalette()).background;
}

namespace {

// Texts that do not fit end in "..."; an aligned text that had to be
// shortened falls back to the left.
class ElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call comes first because it fills in the text, icon and alignment that the
        // lines below read and override.
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
        if (option->text.isEmpty() || (option->displayAlignment & Qt::AlignLeft))
            return;
        // The room for the text is the cell width less this margin, and less the icon plus 4
        // pixels when there is one. In a 100-pixel cell of column 1 without an icon 88 pixels
        // remain: a right-aligned text 90 wide moves to the left, one 88 wide stays.
        const int margin = index.column() == 0 ? 4 : 12;
        int available = option->rect.width() - margin;
        if (!option->icon.isNull())
            available -= option->decorationSize.width() + 4;
        if (option->fontMetrics.horizontalAdvance(option->text) > available)
            option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
};

} // namespace

// The view is the model's parent, so the model is deleted with it.
RecordListView::RecordListView(QWidget* parent) : ::QTreeView(parent), m_model(new CellListModel(this))
{
    setModel(m_model);
    Setup();
}

// m_model stays null here, so a derived class overrides SortByClick to sort its model;
// AppendColumn returns -1.
RecordListView::RecordListView(QWidget* parent, QAbstractItemModel* model) : ::QTreeView(parent)
{
    setModel(model);
    Setup();
}

void RecordListView::Setup()
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideRight);
    // Qt's own click sorting stays off, so a click sorts only through OnHeaderClicked, where
    // m_sortOnClick can stop it.
    setSortingEnabled(false);
    setItemDelegate(new ElidingDelegate(this));
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FollowListColours(this);
    connect(header(), &QHeaderView::sectionClicked, this, &RecordListView::OnHeaderClicked);
}

int RecordListView::HeaderWidth(const std::string& header) const
{
    // The parameter hides the header() method, hence the explicit this.
    return this->header()->fontMetrics().horizontalAdvance(Latin1(header)) + 15;
}

int RecordListView::AppendColumn(const std::string& header, Qt::Alignment alignment, SortAs sortAs, int minimumWidth)
{
    if (!m_model)
        return -1;
    const int column = m_model->AppendColumn(header, alignment, sortAs);
    if (column >= 0)
        setColumnWidth(column, std::max(HeaderWidth(header), minimumWidth));
    return column;
}

void RecordListView::SizeColumnsToHeaders()
{
    for (int c = 0; c < model()->columnCount(); ++c)
        setColumnWidth(c, HeaderWidth(Bytes(model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())));
}

void RecordListView::WidenColumnsToContents(int maxWidth)
{
    for (int c = 0; c < model()->columnCount(); ++c) {
        // With maxWidth 280 a column whose texts want 350 pixels gets 280, while one already 300
        // wide is left as it is.
        const int wanted = std::min(sizeHintForColumn(c), maxWidth);
        if (wanted > columnWidth(c))
            setColumnWidth(c, wanted);
    }
}

int RecordListView::FirstSelectedRow() const
{
    const auto rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

std::vector<int> RecordListView::SelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const auto& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model gives no promise of list order; sorting makes front() the topmost row
    // for FirstSelectedRow.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool RecordListView::SelectRow(int row)
{
    if (row < 0 || row >= model()->rowCount())
        return false;
    // Select adds the row to what is already selected and does not move the current index.
    selectionModel()->select(model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

void RecordListView::SelectAllRows()
{
    const int rows = model()->rowCount();
    if (rows == 0)
        return;
    // One range over column 0, widened to whole rows by the Rows flag, reports one selection
    // change instead of one per row.
    selectionModel()->select(QItemSelection(model()->index(0, 0), model()->index(rows - 1, 0)),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void RecordListView::DeselectRow(int row)
{
    if (row < 0 || row >= model()->rowCount())
        return;
    selectionModel()->select(model()->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

bool RecordListView::SortByClick(int column)
{
    if (!m_model)
        return true;
    m_model->SortByClick(column);
    return m_model->SortAscending();
}

void RecordListView::OnHeaderClicked(int column)
{
    if (!m_sortOnClick)
        return;
    const bool ascending = SortByClick(column);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    emit sorted(column);
}

} // namespace tarvik::ui
