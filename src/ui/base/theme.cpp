/*
 * Picks list colours by whether a palette is light or dark, and keeps them on a view while
 * palettes and styles change. Luminance gives the contrast ratio, the ratio decides whether the
 * palette's own text is kept, and a keeper object living as the view's child applies the result
 * and repeats this after change events. Separately, an environment variable can replace the style
 * and palette of the whole application.
 */
#include "ui/base/theme.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cmath>

namespace tarvik::ui {

namespace {

const QColor kLightBackground(215, 200, 250);
const QColor kDarkBackground(46, 38, 70);
const QColor kLightText(236, 232, 248);
const QColor kDarkText(0, 0, 0);
constexpr double kMinimumContrast = 4.5;

// Turns an 8-bit sRGB channel into linear light from 0 to 1. Channel 10 (10 / 255 = 0.039) still
// takes the straight part of the curve and gives about 0.003; from 11 on the power applies.
double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The palette's text when it reads well on background, otherwise the
// fallback that does.
QColor ReadableText(const QColor& preferred, const QColor& background, const QColor& fallback)
{
    // The fallback is returned without being measured, so a caller must pass one that reaches 4.5
    // on that background.
    return ContrastRatio(preferred, background) >= kMinimumContrast ? preferred : fallback;
}

void SetAllGroups(QPalette& palette, QPalette::ColorRole role, const QColor& colour)
{
    // The Disabled group is left out, so disabled views keep the greyed colours of their palette.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, role, colour);
}

// Keeps one view's list colours in step with the palette it inherits.
class ListColourKeeper : public QObject {
public:
    // As a child of the view the keeper is deleted with it, so m_view stays valid for the keeper's
    // working life.
    explicit ListColourKeeper(QWidget* view) : QObject(view), m_view(view)
    {
        view->installEventFilter(this);
        Apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // setPalette in Apply sends the view a PaletteChange of its own; without m_applying each
        // change made here would queue another round.
        if (watched == m_view && !m_applying) {
            switch (event->type()) {
            case QEvent::PaletteChange:
            case QEvent::ApplicationPaletteChange:
            case QEvent::StyleChange:
            case QEvent::ParentChange:
                // Filters see an event before the view resolves its new
                // palette (and a parent may resolve after its child), so
                // look once the change has settled.
                if (!m_pending) {
                    // Further events that arrive before the queued call runs find the flag set, so
                    // a burst of changes leads to one Apply.
                    m_pending = true;
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            m_pending = false;
                            Apply();
                        },
                        Qt::QueuedConnection);
                }
                break;
            default: break;
            }
        }
        // False lets the event go on to the view, which still has to handle it.
        return false;
    }

private:
    void Apply()
    {
        // Only Base, AlternateBase and Text are ours; Window and WindowText
        // still come from the parent or the application and tell light
        // from dark.
        QPalette inherited = m_view->palette();
        // Text may still hold the colour set by an earlier Apply, so WindowText takes its place as
        // the preferred colour. Otherwise light text left from a dark palette would be judged
        // after a switch to a light one.
        for (auto group : {QPalette::Active, QPalette::Inactive})
            inherited.setColor(group, QPalette::Text, inherited.color(group, QPalette::WindowText));
        const ListColours colours = ListColoursFor(inherited);
        QPalette palette = m_view->palette();
        // Colours that already match end the work here, without another palette change.
        if (palette.color(QPalette::Active, QPalette::Base) == colours.background
            && palette.color(QPalette::Active, QPalette::Text) == colours.text
            && palette.color(QPalette::Inactive, QPalette::Text) == colours.text)
            return;
        SetAllGroups(palette, QPalette::Base, colours.background);
        SetAllGroups(palette, QPalette::AlternateBase, colours.background);
        SetAllGroups(palette, QPalette::Text, colours.text);
        m_applying = true;
        m_view->setPalette(palette);
        m_applying = false;
    }

    QWidget* m_view;
    bool m_applying = false;
    bool m_pending = false;
};

} // namespace

double RelativeLuminance(const QColor& colour)
{
    const QColor c = colour.toRgb();
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // Sorting the two values makes the order of the arguments irrelevant, and 0.05 keeps the
    // divisor above zero: black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkPalette(const QPalette& palette)
{
    // Comparing the two colours needs no fixed brightness limit; equal luminances count as light.
    return RelativeLuminance(palette.color(QPalette::Window)) < RelativeLuminance(palette.color(QPalette::WindowText));
}

ListColours ListColoursFor(const QPalette& palette)
{
    if (IsDarkPalette(palette))
        return {kDarkBackground, ReadableText(palette.color(QPalette::Text), kDarkBackground, kLightText)};
    // White text on this background reaches only about 1.55, so black would replace it; black
    // reaches about 13.5.
    return {kLightBackground, ReadableText(palette.color(QPalette::Text), kLightBackground, kDarkText)};
}

void FollowListColours(QWidget* view)
{
    // Found by name: without a meta-object of its own the keeper's type
    // would match any child.
    static const QString kName = QStringLiteral("tarvikListColours");
    // A null view is ignored, and a second call for the same view finds the keeper and adds none.
    // Looking at direct children only keeps a nested view's keeper from being taken for this
    // one's.
    if (view && !view->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
        (new ListColourKeeper(view))->setObjectName(kName);
}

QPalette DarkPalette()
{
    QPalette p;
    const QColor window(45, 45, 50);
    const QColor text(232, 232, 236);
    const QColor dimmed(140, 140, 148);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(30, 30, 34));
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(60, 56, 80));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dimmed);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(58, 58, 64));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 110, 110));
    p.setColor(QPalette::Light, QColor(80, 80, 88));
    p.setColor(QPalette::Midlight, QColor(66, 66, 72));
    p.setColor(QPalette::Mid, QColor(40, 40, 44));
    p.setColor(QPalette::Dark, QColor(24, 24, 26));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(112, 84, 196));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, QColor(150, 175, 255));
    p.setColor(QPalette::LinkVisited, QColor(200, 160, 255));
    // The calls without a group set every group, so the Disabled colours must come after them.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimmed);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 88));
    return p;
}

bool ApplyPaletteChoice()
{
    const QByteArray choice = qgetenv("TARVIK_PALETTE").trimmed().toLower();
    if (choice != "dark" && choice != "light")
        return false;
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!fusion)
        return false;
    // The application takes ownership of the style, so the pointer can still be used for its
    // standard palette below.
    QApplication::setStyle(fusion);
    QApplication::setPalette(choice == "dark" ? DarkPalette() : fusion->standardPalette());
    return true;
}

} // namespace tarvik::ui
