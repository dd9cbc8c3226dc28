/*
 * Paints a name as coloured pieces of text on top of what the style draws. paint asks the model
 * for raw bytes and hands cells without such characters to the base class. For the rest it has the
 * style draw the cell without its text, works out the text and background colours, then draws each
 * run in the colour RunColour picks. RunColour starts from a fixed tint for light or dark
 * backgrounds, and Readable shifts it until the contrast is enough.
 */
#include "ui/views/quake_name_delegate.h"

#include "ui/base/theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace tarvik::ui {

namespace {

constexpr double kMinContrast = 4.5;

// Darkens (on a light background) or lightens (on a dark one) until the
// colour reads at the contrast the lists promise.
QColor Readable(QColor colour, const QColor& background)
{
    // By the WCAG formula, white and black contrast about equally at 0.18: white gives 1.05 / 0.23
    // = 4.57 and black 0.23 / 0.05 = 4.6. So the last resort below reaches 4.5 on either side of
    // the limit.
    const bool darkBackground = RelativeLuminance(background) < 0.18;
    // The step limit ends the loop for colours that cannot get there: black, for one, stays black
    // however often it is lightened.
    for (int step = 0; step < 20 && ContrastRatio(colour, background) < kMinContrast; ++step)
        colour = darkBackground ? colour.lighter(112) : colour.darker(115);
    if (ContrastRatio(colour, background) < kMinContrast)
        colour = darkBackground ? QColor(Qt::white) : QColor(Qt::black);
    return colour;
}

} // namespace

QColor QuakeNameDelegate::RunColour(QuakeColour colour, const QColor& plainText, const QColor& background)
{
    const bool darkBackground = RelativeLuminance(background) < 0.18;
    switch (colour) {
    case QuakeColour::Brown: return Readable(darkBackground ? QColor(226, 170, 110) : QColor(125, 62, 12), background);
    case QuakeColour::Gold: return Readable(darkBackground ? QColor(255, 214, 64) : QColor(120, 86, 0), background);
    case QuakeColour::Plain:
    default: return plainText;
    }
}

void QuakeNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QByteArray bytes = index.data(QuakeBytesRole).toByteArray();
    const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    if (bytes.isEmpty() || !HasQuakeCharacters(view)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = ReadableQString(view);
    // With the text left in, the style would draw the name itself and it would show under the
    // coloured runs.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, selection, picture

    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QColor plain = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor background = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    if (!selected && opt.backgroundBrush.style() != Qt::NoBrush)
        background = opt.backgroundBrush.color();

    QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    rect.adjust(margin, 0, -margin, 0);
    const QFontMetrics metrics(opt.font);
    // Cut the text as the plain cells are cut, then draw it run by run.
    const QString shown = metrics.elidedText(text, opt.textElideMode, rect.width());
    const int keep = shown.endsWith(QChar(0x2026)) ? int(shown.size()) - 1 : int(shown.size());

    painter->save();
    painter->setFont(opt.font);
    painter->setClipRect(rect);
    int x = rect.left();
    // Runs index the text directly, so ReadableQString has to yield one character per stored byte.
    // With keep at 11, a run that starts at 8 with length 5 gives 3 characters.
    for (const ColourRun& run : ColourRuns(view)) {
        if (run.start >= keep)
            break;
        const QString piece = text.mid(run.start, std::min(run.length, keep - run.start));
        painter->setPen(RunColour(run.colour, plain, background));
        painter->drawText(QRect(x, rect.top(), rect.right() - x + 1, rect.height()),
                          int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, piece);
        x += metrics.horizontalAdvance(piece);
    }
    if (keep < shown.size()) {
        painter->setPen(plain);
        painter->drawText(QRect(x, rect.top(), rect.right() - x + 1, rect.height()),
                          int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, QString(QChar(0x2026)));
    }
    painter->restore();
}

} // namespace tarvik::ui
