/*
 * Paints the program's icons and banners with QPainter. Small icons are described once on a
 * 16-unit square, and SmallIcon renders that description at several sizes. Banners are laid out in
 * logical pixels by a Banner value, which DrawBanner paints on a Canvas matched to the screen
 * density. DrawEmblem serves both the application icon and the banners. Nothing is cached, so each
 * call paints anew.
 */
#include "ui/base/artwork.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvik::ui {

namespace {

const QColor kPurple(92, 60, 160);
const QColor kPale(215, 200, 250);
const QColor kGold(240, 190, 60);

// The emblem: a gold ring with a crosshair and a "T", in a square of size s.
void DrawEmblem(QPainter& p, const QRectF& r)
{
    // Saved and restored so that the emblem's pen, brush and font do not leak into the caller's
    // drawing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // All measures derive from the width, so r is expected to be square.
    const qreal s = r.width();
    QRadialGradient fill(r.center(), s / 2);
    fill.setColorAt(0, QColor(120, 90, 200));
    fill.setColorAt(1, QColor(50, 30, 100));
    p.setBrush(fill);
    p.setPen(QPen(kGold, s / 12));
    // A pen is centred on its outline, so the ring is inset by half the pen width: at size 48 the
    // pen is 4 wide and the inset 2, which puts the outer edge exactly on the square.
    p.drawEllipse(r.adjusted(s / 24, s / 24, -s / 24, -s / 24));
    p.setPen(QPen(kGold.lighter(120), s / 24));
    // Each tick runs from 8% to 22% of the size inwards. The ring covers about the first 8.3%, so
    // the ticks start just inside it and leave no gap.
    p.drawLine(QPointF(r.center().x(), r.top() + s * 0.08), QPointF(r.center().x(), r.top() + s * 0.22));
    p.drawLine(QPointF(r.center().x(), r.bottom() - s * 0.08), QPointF(r.center().x(), r.bottom() - s * 0.22));
    p.drawLine(QPointF(r.left() + s * 0.08, r.center().y()), QPointF(r.left() + s * 0.22, r.center().y()));
    p.drawLine(QPointF(r.right() - s * 0.08, r.center().y()), QPointF(r.right() - s * 0.22, r.center().y()));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(s * 0.5));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("T"));
    p.restore();
}

QPixmap Blank(int w, int h)
{
    QPixmap pm(w, h);
    // A new pixmap has undefined contents, so it must be cleared before anything is painted with
    // transparency.
    pm.fill(Qt::transparent);
    return pm;
}

// The ratio of device pixels to logical ones on the densest screen (2 at
// 200% scaling), so pictures are drawn for it instead of being blown up.
qreal ScreenRatio()
{
    // Without an application object the ratio is 1, and it never falls below that.
    return qGuiApp ? std::max<qreal>(1, qGuiApp->devicePixelRatio()) : 1;
}

// A picture of logical size w x h drawn at the screen's density.
QPixmap Canvas(int w, int h)
{
    const qreal ratio = ScreenRatio();
    // Rounded up so that no part of the logical area is lost: 354 wide at 125% is 442.5, which
    // becomes 443 pixels.
    QPixmap pm = Blank(int(std::ceil(w * ratio)), int(std::ceil(h * ratio)));
    // From here on a painter on this pixmap takes logical coordinates and scales them itself.
    pm.setDevicePixelRatio(ratio);
    return pm;
}

// An icon drawn by draw (in a 16 x 16 square) at every size a list, tree or
// menu asks for at 100% to 300% scaling, so none is a blown-up 16-pixel one.
template <typename Draw>
QIcon SmallIcon(Draw draw)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pm = Blank(size, size);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 16-unit square to the real size; at 24 pixels the factor is 1.5, so a pen of
        // width 1 becomes 1.5 pixels wide.
        p.scale(size / 16.0, size / 16.0);
        draw(p);
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon Dot(const QColor& colour)
{
    return SmallIcon([colour](QPainter& p) {
        // The light spot sits up and left of the disc's centre (8, 8). The farthest point of the
        // disc is about 8.3 away, so a radius of 9 covers it all.
        QRadialGradient g(QPointF(6, 6), 9);
        g.setColorAt(0, colour.lighter(160));
        g.setColorAt(1, colour.darker(120));
        p.setBrush(g);
        p.setPen(QPen(colour.darker(170), 1));
        // The half-unit offset puts the 1-wide outline on whole pixels at size 16.
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    });
}

QIcon Person(const QColor& colour, bool star)
{
    return SmallIcon([colour, star](QPainter& p) {
        p.setPen(QPen(colour.darker(160), 1));
        p.setBrush(colour);
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        QPainterPath body;
        body.moveTo(2.5, 15);
        // The shoulders arch from one lower corner to the other. Their top is at y 9.75, below the
        // head, which ends at 7.5.
        body.cubicTo(2.5, 8, 13.5, 8, 13.5, 15);
        body.closeSubpath();
        p.drawPath(body);
        // The mark is a gold disc painted last, over the head's right side. With its outline it
        // just reaches the top and right edges of the square.
        if (star) {
            p.setBrush(kGold);
            p.setPen(QPen(QColor(150, 100, 0), 1));
            p.drawEllipse(QRectF(10, 0.5, 5.5, 5.5));
        }
    });
}

QIcon Globe()
{
    return SmallIcon([](QPainter& p) {
        p.setBrush(QColor(70, 140, 220));
        p.setPen(QPen(QColor(20, 60, 120), 1));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    });
}

QIcon Badge(const QColor& colour, const QString& letter)
{
    return SmallIcon([colour, letter](QPainter& p) {
        p.setBrush(colour);
        p.setPen(QPen(colour.darker(160), 1));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // The size is in units of the 16-unit square, so the letter grows with the icon: 30 pixels
        // at size 48.
        font.setPixelSize(10);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
    });
}

} // namespace

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pm = Blank(size, size);
        QPainter p(&pm);
        DrawEmblem(p, QRectF(0, 0, size, size));
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon TreePicture(int index)
{
    switch (index) {
    case 0: return Badge(QColor(120, 120, 120), QStringLiteral("2"));
    case 1: return Badge(QColor(140, 90, 40), QStringLiteral("Q"));
    case 2: return Badge(QColor(110, 60, 160), QStringLiteral("H"));
    case 3: return Badge(QColor(20, 130, 130), QStringLiteral("W"));
    // Character 0x03BB is the small Greek letter lambda.
    case 4: return Badge(QColor(220, 120, 20), QString(QChar(0x03BB)));
    case 5: return Badge(QColor(190, 40, 40), QStringLiteral("P"));
    default: return Badge(QColor(90, 90, 140), QStringLiteral("*"));
    }
}

QIcon RowPicture(int index)
{
    switch (index) {
    case 0: return Dot(QColor(110, 130, 220));
    case 1: return Dot(QColor(210, 40, 40));
    case 2: return Dot(QColor(40, 170, 60));
    case 3: return Dot(QColor(235, 170, 30));
    case 4: return Globe();
    case 5: return Person(QColor(120, 100, 180), false);
    case 6: return Person(QColor(40, 170, 60), true);
    default: return Dot(QColor(160, 160, 160));
    }
}

std::vector<QIcon> RowPictures()
{
    std::vector<QIcon> pictures;
    // The position in the vector is the index for RowPicture, so a new picture needs this bound
    // raised too.
    for (int i = 0; i < 8; ++i)
        pictures.push_back(RowPicture(i));
    return pictures;
}

// A banner of size: the purple gradient (along gradientEnd), the emblem in
// emblemRect, "Tarvik" in gold in titleRect, and an optional line under it.
struct Banner {
    QSize size;
    // The gradient starts at (0, 0), so this point sets its direction: (0, 204) runs downwards,
    // (120, 0) to the right and (400, 100) diagonally.
    QPointF gradientEnd;
    QRectF emblem;
    QRectF title;
    int titlePixels;
    Qt::Alignment titleAlign;
    // The fields from here on have defaults, so a banner without a second line can leave them out;
    // an empty subText skips that line.
    QRectF sub = {};
    int subPixels = 0;
    Qt::Alignment subAlign = {};
    QString subText = {};
};

QPixmap DrawBanner(const Banner& b)
{
    QPixmap pm = Canvas(b.size.width(), b.size.height());
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(QPointF(0, 0), b.gradientEnd);
    bg.setColorAt(0, QColor(30, 18, 60));
    bg.setColorAt(1, kPurple);
    p.fillRect(QRect(QPoint(0, 0), b.size), bg);
    DrawEmblem(p, b.emblem);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(b.titlePixels);
    p.setFont(title);
    p.setPen(kGold);
    p.drawText(b.title, b.titleAlign, QStringLiteral("Tarvik"));
    if (!b.subText.isEmpty()) {
        QFont sub(QStringLiteral("DejaVu Sans"));
        sub.setPixelSize(b.subPixels);
        p.setFont(sub);
        p.setPen(kPale);
        p.drawText(b.sub, b.subAlign, b.subText);
    }
    return pm;
}

QPixmap SplashPixmap()
{
    QPixmap pm =
        DrawBanner({QSize(400, 100), QPointF(400, 100), QRectF(14, 10, 80, 80), QRectF(110, 12, 280, 48), 38,
                    Qt::AlignLeft | Qt::AlignVCenter, QRectF(112, 58, 280, 34), 13, Qt::AlignLeft | Qt::AlignTop,
                    QStringLiteral("Servers, clans and wars\nfor Quake, QuakeWorld and Hexen II")});
    // DrawBanner's painter has ended by now, so a second one may open the pixmap. The density
    // stays with the pixmap, and coordinates remain logical.
    QPainter p(&pm);
    p.setPen(QPen(kGold, 2));
    // The 2-wide pen is centred 1 in from the edge, so the frame fills the outermost 2 units.
    p.drawRect(QRectF(1, 1, 398, 98));
    return pm;
}

QPixmap AboutPixmap()
{
    // The emblem spans 127 to 227, which centres it on 177, half the width.
    return DrawBanner({QSize(354, 204), QPointF(0, 204), QRectF(127, 14, 100, 100), QRectF(0, 120, 354, 40), 30,
                       Qt::AlignCenter, QRectF(0, 160, 354, 30), 12, Qt::AlignCenter,
                       QStringLiteral("Game-server browser and clan manager")});
}

QPixmap PadPixmap()
{
    return DrawBanner({QSize(120, 42), QPointF(120, 0), QRectF(4, 3, 36, 36), QRectF(44, 0, 76, 42), 20,
                       Qt::AlignLeft | Qt::AlignVCenter});
}

} // namespace tarvik::ui
