#pragma once
// The program's own pictures, drawn in code so they stay crisp at any scale
// and need no image plugin: the window icon, the tree and list picture
// strips (same indexes as the lists use), the splash, the About picture and
// the control pad's badge.

#include <QIcon>
#include <QPixmap>

namespace tarvik::ui {

QIcon AppIcon();
// Tree pictures: 0 Quake II, 1 Quake, 2 Hexen II, 3 QuakeWorld, 4 Half Life,
// 5 PainKeep, 6 and 7 spare.
QIcon TreePicture(int index);
// Row pictures: 0 server answers, 1 no answer or ping over 800 (war lost),
// 2 free slot (war won), 3 full (tie), 4 web link, 5 member, 6 member seen
// playing, 7 spare.
QIcon RowPicture(int index);
std::vector<QIcon> RowPictures();
QPixmap SplashPixmap(); // 400 x 100
QPixmap AboutPixmap(); // 354 x 204
QPixmap PadPixmap(); // 120 x 42

} // namespace tarvik::ui
