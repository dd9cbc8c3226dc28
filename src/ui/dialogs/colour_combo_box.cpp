/*
 * Shows colours as bars, both in the open list and in the closed box. Adding an item stores its
 * colour under a role of its own, which the delegate reads for the list and ColourAt reads for the
 * closed box. The name is stored beside it as text, tooltip and accessible text, so nothing that
 * paints depends on it.
 */
#include "ui/dialogs/colour_combo_box.h"

#include "data/colour_name.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace tarvik::ui {

namespace {

constexpr int kInset = 2;
constexpr int kColourRole = Qt::UserRole + 1;

// The bar with a thin outline, so a white bar stays visible on a light list.
void FillBar(QPainter* painter, const QRect& rect, const QColor& colour, const QPalette& palette)
{
    painter->fillRect(rect, colour);
    // Saving the painter keeps the outline's pen from leaking into whatever the caller draws next.
    painter->save();
    painter->setPen(palette.color(QPalette::Mid));
    // A one-pixel outline reaches one pixel past the rectangle's right and bottom edges, so the
    // rectangle is made smaller by that much.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

// Draws an item as its colour bar; a focused item also gets a focus frame.
class ColourBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QColor colour = index.data(kColourRole).value<QColor>();
        // The list's own highlight shows which bar the keyboard is on.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        // The bar goes over the highlight, which stays visible as a 2-pixel border; an item 20
        // pixels high leaves a bar of 16.
        FillBar(painter, option.rect.adjusted(kInset, kInset, -kInset, -kInset), colour, option.palette);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.state = option.state;
            focus.backgroundColor = colour;
            const QWidget* widget = option.widget;
            // The option may carry no widget, in which case the application's style draws the
            // frame.
            QStyle* style = widget ? widget->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(ColourComboBox::kItemHeight);
        return size;
    }
};

} // namespace

ColourComboBox::ColourComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setItemDelegate(new ColourBarDelegate(this));
    setMinimumWidth(80);
}

void ColourComboBox::AddColour(const QColor& colour, const QString& name)
{
    // Items are appended, so the new one is the last and its index is count() - 1.
    addItem(name);
    const int index = count() - 1;
    setItemData(index, colour, kColourRole);
    setItemData(index, name, Qt::AccessibleTextRole);
    setItemData(index, name, Qt::ToolTipRole);
    setItemData(index, QSize(0, kItemHeight), Qt::SizeHintRole);
}

QColor ColourComboBox::StandardColour(int number)
{
    static const int rgb[kStandardCount][3] = {
        {255, 255, 255}, {0, 132, 130}, {99, 101, 206},  {0, 130, 0},    {132, 0, 0},   {99, 101, 49},  {206, 101, 99},
        {255, 101, 49},  {99, 48, 99},  {206, 101, 206}, {156, 101, 99}, {0, 130, 132}, {255, 255, 49}, {0, 48, 206},
    };
    // Numbers outside 0 to 13 give an invalid colour instead of reading past the table.
    if (number < 0 || number >= kStandardCount)
        return {};
    return QColor(rgb[number][0], rgb[number][1], rgb[number][2]);
}

void ColourComboBox::FillStandardColours()
{
    // Nothing is cleared first, so the item index equals the colour number only when the box
    // starts out empty.
    for (int i = 0; i < kStandardCount; ++i)
        AddColour(StandardColour(i), QStringLiteral("%1 (%2)").arg(QString::fromLatin1(ColourName(i))).arg(i));
}

QColor ColourComboBox::ColourAt(int index) const
{
    // An empty box has the current index -1; the invalid colour returned for it makes paintEvent
    // leave out the bar.
    if (index < 0 || index >= count())
        return {};
    return itemData(index, kColourRole).value<QColor>();
}

void ColourComboBox::paintEvent(QPaintEvent*)
{
    // The closed box shows the chosen colour's bar instead of its name.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are emptied so that the style gets nothing to draw where the bar goes.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The style says where the edit field lies, which keeps the bar clear of the drop-down arrow.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QColor colour = ColourAt(currentIndex());
    if (colour.isValid())
        FillBar(&painter, field.adjusted(kInset, kInset, -kInset, -kInset), colour, palette());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = field;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace tarvik::ui
