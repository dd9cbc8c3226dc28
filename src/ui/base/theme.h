#pragma once
// The colours of the list panes under the desktop's palette. A light palette
// keeps the lists' pale purple (red 215, green 200, blue 250) with the
// palette's text; a dark one (a dark Fusion palette, a dark style or the
// desktop's dark colour scheme) gets a dark purple with light text. Either
// way the text keeps a contrast of at least 4.5:1 to its background,
// measured as the ratio of relative luminances (WCAG 2).
//
// TARVIK_PALETTE=dark or TARVIK_PALETTE=light in the environment forces the
// Fusion style with a dark or light palette, whatever the desktop says.

#include <QColor>
#include <QPalette>

class QWidget;

namespace tarvik::ui {

struct ListColours {
    QColor background;
    QColor text;
};

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(const QColor& colour);
// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter: 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// Whether a palette draws light text on dark windows.
bool IsDarkPalette(const QPalette& palette);
ListColours ListColoursFor(const QPalette& palette);

// Gives a list view the list colours for the palette it inherits and keeps
// them right when the palette changes at run time (a desktop switching
// between light and dark, a new style).
void FollowListColours(QWidget* view);

// The dark palette TARVIK_PALETTE=dark installs.
QPalette DarkPalette();
// Applies TARVIK_PALETTE to the running application: "dark" or "light"
// choose the Fusion style with that palette; unset or anything else leaves
// the desktop's choice. Returns whether it changed anything.
bool ApplyPaletteChoice();

} // namespace tarvik::ui
