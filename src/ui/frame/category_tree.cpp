/*
 * Shows the server categories as a tree and tells the document's observers which one the user
 * picked. Each item stores a view mode beside its text, and that number links the parts: a
 * selection sends it out through UpdateAllViews, and UpdateCount finds its item by it. Rebuild
 * creates the items from the document's lists, while UpdateCount changes one text in place. The
 * m_rebuilding flag keeps selection changes during a rebuild from being broadcast.
 */
#include "ui/frame/category_tree.h"

#include "data/categories.h"
#include "ui/base/artwork.h"
#include "ui/views/cell_list_model.h"

#include <QFocusEvent>
#include <QStandardItemModel>

namespace tarvik::ui {

namespace {
constexpr int kModeRole = Qt::UserRole + 1;
}

// A category without a name yields an empty one, so a count of 3 becomes " [3]".
std::string CountedText(int id, int count)
{
    const char* name = CategoryName(id);
    return std::string(name ? name : "") + " [" + std::to_string(count) + "]";
}

CategoryTree::CategoryTree(QWidget* parent) : ::QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("categoryTree"));
    setAccessibleName(QStringLiteral("Server categories"));
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    // This has to come after setModel, which gives the view a new selection model; a connection
    // made earlier would listen to the old one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
}

// The document keeps a pointer to its observers, so the tree signs off before it goes.
CategoryTree::~CategoryTree()
{
    if (m_doc)
        m_doc->RemoveObserver(this);
}

// A null document is allowed: Rebuild then leaves the tree empty.
void CategoryTree::SetDocument(ClanDocument* doc)
{
    ObserveDocument(this, m_doc, doc);
    Rebuild();
}

// The parent item takes ownership; the returned pointer is for adding children or changing the
// icon, and is invalid after the next Rebuild.
QStandardItem* CategoryTree::AddItem(QStandardItem* parent, const std::string& text, int mode, int picture)
{
    auto* item = new QStandardItem(TreePicture(picture), Latin1(text));
    item->setData(mode, kModeRole);
    item->setEditable(false);
    item->setAccessibleText(Latin1(text));
    parent->appendRow(item);
    return item;
}

void CategoryTree::Rebuild()
{
    m_rebuilding = true;
    // Clearing deletes the items and with them the selection and the expanded state. m_mode keeps
    // its value, and no item is selected again here.
    m_model->clear();
    if (!m_doc) {
        m_rebuilding = false;
        return;
    }
    QStandardItem* root = m_model->invisibleRootItem();
    auto counted = [this](int id) { return CountedText(id, m_doc->GetCategoryList(id).GetServerCount()); };
    // The servers where buddies were last seen, kept in memory by the
    // buddy watch.
    AddItem(root, counted(ID_BUDDY_SERVERS), ID_BUDDY_SERVERS, 0)->setIcon(RowPictures().at(6));
    // The count is read from the IDS_FREQUENT_SERVERS list, but the item carries view mode 2, so
    // IndexOfMode finds it by 2.
    AddItem(root, counted(IDS_FREQUENT_SERVERS), 2, 1);
    QStandardItem* hexen = AddItem(root, CategoryName(IDS_HEXEN2_SERVERS), IDS_HEXEN2_SERVERS, 2);
    AddItem(hexen, counted(IDS_HEXEN2_LIMBO), IDS_HEXEN2_LIMBO, 2);
    AddItem(hexen, counted(IDS_HEXEN2_DEATHMATCH), IDS_HEXEN2_DEATHMATCH, 2);
    AddItem(hexen, counted(IDS_HEXEN2_CTF), IDS_HEXEN2_CTF, 2);
    QStandardItem* quake2 = AddItem(root, CategoryName(IDS_QUAKE2_SERVERS), IDS_QUAKE2_SERVERS, 0);
    // The placeholder has its parent's mode, so picking either sends the same update, and
    // IndexOfMode returns the parent, which comes first.
    AddItem(quake2, "Coming Soon", IDS_QUAKE2_SERVERS, 0);
    QStandardItem* halfLife = AddItem(root, "Half Life", 0, 4);
    AddItem(halfLife, "Coming Soon", 0, 4);
    QStandardItem* qw = AddItem(root, CategoryName(IDS_QWORLD_SERVERS), IDS_QWORLD_SERVERS, 3);
    AddItem(qw, counted(IDS_QW_LIMBO), IDS_QW_LIMBO, 3);
    AddItem(qw, counted(IDS_QW_DEATHMATCH), IDS_QW_DEATHMATCH, 3);
    AddItem(qw, counted(IDS_QW_CTF), IDS_QW_CTF, 3);
    AddItem(qw, counted(IDS_TEAM_FORTRESS), IDS_TEAM_FORTRESS, 3);
    AddItem(qw, counted(IDS_OTHER_MOD), IDS_OTHER_MOD, 3);
    QStandardItem* quake = AddItem(root, CategoryName(IDS_QUAKE_SERVERS), IDS_QUAKE_SERVERS, 1);
    AddItem(quake, counted(IDS_QUAKE_CTF), IDS_QUAKE_CTF, 1);
    AddItem(quake, counted(IDS_QUAKE_AMERICA), IDS_QUAKE_AMERICA, 1);
    AddItem(quake, counted(IDS_QUAKE_EUROPE), IDS_QUAKE_EUROPE, 1);
    AddItem(quake, counted(IDS_QUAKE_AUSTRALIA), IDS_QUAKE_AUSTRALIA, 1);
    AddItem(root, counted(IDS_PAINKEEP), IDS_PAINKEEP, 5);
    // New items start collapsed, so the groups with real categories are opened after each rebuild.
    expand(hexen->index());
    expand(qw->index());
    expand(quake->index());
    m_rebuilding = false;
}

void CategoryTree::UpdateCount(int id)
{
    const QModelIndex index = IndexOfMode(id);
    if (!index.isValid() || !m_doc)
        return;
    const QString text = Latin1(CountedText(id, m_doc->GetCategoryList(id).GetServerCount()));
    // Changing the item's text leaves its index valid, which is why the selection survives here
    // and not in Rebuild.
    if (QStandardItem* item = m_model->itemFromIndex(index)) {
        item->setText(text);
        item->setAccessibleText(text);
    }
}

// The search starts at the first top-level item, descends into children and stops at one hit. An
// empty tree or an unknown mode gives an invalid index, on which UpdateCount does nothing.
QModelIndex CategoryTree::IndexOfMode(int mode) const
{
    const QModelIndexList found =
        m_model->match(m_model->index(0, 0), kModeRole, mode, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

void CategoryTree::OnUpdate(DocumentObserver* sender, long, void* hintObject)
{
    // The tree's own broadcasts are ignored, and so are plain mode changes, which carry no object.
    // Rebuilding on those would throw away the user's selection.
    if (sender == this || !hintObject)
        return;
    Rebuild();
}

void CategoryTree::OnCurrentChanged(const QModelIndex& current)
{
    if (m_rebuilding || !current.isValid() || !m_doc)
        return;
    // The mode is stored before the broadcast, so an observer that asks CurrentMode during the
    // update gets the new one.
    m_mode = current.data(kModeRole).toInt();
    m_doc->UpdateAllViews(this, m_mode, nullptr);
}

void CategoryTree::focusInEvent(QFocusEvent* event)
{
    ::QTreeView::focusInEvent(event);
    // This is the class's own signal with a pane argument; it hides the item view's
    // activated(QModelIndex).
    emit activated(this);
}

} // namespace tarvik::ui
