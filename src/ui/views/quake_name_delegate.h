#pragma once
// Draws a cell's Quake name in the game's colours: the brown high half and
// the gold digits and brackets, each kept readable (contrast of at least
// 4.5:1) on the cell's background, light or dark, selected or not. A cell
// whose model gives no raw bytes (QuakeBytesRole), or bytes that are plain
// text, is drawn as any other cell.

#include "data/quake_text.h"

#include <QStyledItemDelegate>

namespace tarvik::ui {

class QuakeNameDelegate : public QStyledItemDelegate {
public:
    // The role under which a model gives the stored bytes (a QByteArray) of
    // a name, map or rule value.
    static constexpr int QuakeBytesRole = Qt::UserRole + 40;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The colour a run is drawn in on background, given the plain text colour.
    static QColor RunColour(QuakeColour colour, const QColor& plainText, const QColor& background);
};

} // namespace tarvik::ui
