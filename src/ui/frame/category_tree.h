#pragma once
// CategoryTree: the navigation pane. A tree of the server categories, each
// with its number of servers, whose selection tells every pane what to show.
// (The name is the program's own; it lives in tarvik::ui and derives from
// Qt's tree view.)

#include "data/clan_document.h"
#include "data/document_observer.h"

#include <QTreeView>

class QStandardItemModel;
class QStandardItem;

namespace tarvik::ui {

class CategoryTree : public ::QTreeView, public DocumentObserver {
    Q_OBJECT
public:
    explicit CategoryTree(QWidget* parent = nullptr);
    ~CategoryTree() override;

    void SetDocument(ClanDocument* doc);
    // Deletes every item and builds the tree with the current counts.
    void Rebuild();
    // Rewrites the count of the item that shows category id, keeping the
    // selection.
    void UpdateCount(int id);
    int CurrentMode() const { return m_mode; }
    // The width that shows every item's text whole.
    int PreferredWidth() const { return sizeHintForColumn(0) + indentation() + 8; }

    // Rebuilds on updates from others that carry a hint object.
    void OnUpdate(DocumentObserver* sender, long hint, void* hintObject) override;

    // The item that shows view mode value (the first one, in tree order).
    QModelIndex IndexOfMode(int mode) const;
    QStandardItemModel* ItemModel() const { return m_model; }

signals:
    void activated(QWidget* pane);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void OnCurrentChanged(const QModelIndex& current);
    QStandardItem* AddItem(QStandardItem* parent, const std::string& text, int mode, int picture);

    ClanDocument* m_doc = nullptr;
    QStandardItemModel* m_model;
    int m_mode = 0;
    bool m_rebuilding = false;
};

// "%s [%d]": a category's name and its number of servers.
std::string CountedText(int id, int count);

} // namespace tarvik::ui
