/*
 * Keeps at most one splash window, reached through a file-level pointer that ShowSplash sets and
 * HideSplash clears. The window paints a ready-made picture and filters the events of the whole
 * application while it exists. Both the timer and a key or mouse press end in HideSplash, which
 * closes the window and thereby deletes it.
 */
#include "ui/app/splash_window.h"

#include "ui/base/artwork.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace tarvik::ui {

namespace {
SplashWindow* g_splash = nullptr;
bool g_enabled = true;
constexpr int kSplashTime = 750; // ms
} // namespace

void SplashWindow::EnableSplash(bool enable)
{
    g_enabled = enable;
}

SplashWindow* SplashWindow::Current()
{
    return g_splash;
}

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_picture(SplashPixmap())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The logical size is used: at 200% scaling the 800 x 200 pixel picture still gives a 400 x
    // 100 window.
    setFixedSize(m_picture.deviceIndependentSize().toSize());
    setCursor(Qt::ArrowCursor);
    setAccessibleName(QStringLiteral("Tarvik"));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    qApp->installEventFilter(this);
    // Tied to this window, so the timer dies with it and cannot hide a later splash.
    QTimer::singleShot(kSplashTime, this, [] { HideSplash(); });
}

SplashWindow::~SplashWindow()
{
    qApp->removeEventFilter(this);
    if (g_splash == this)
        g_splash = nullptr;
}

void SplashWindow::ShowSplash(QWidget* parent)
{
    if (!g_enabled || g_splash)
        return;
    g_splash = new SplashWindow(parent);
    g_splash->show();
    // Paints at once instead of waiting for the event loop.
    g_splash->repaint();
}

void SplashWindow::HideSplash()
{
    if (!g_splash)
        return;
    SplashWindow* splash = g_splash;
    // Cleared before closing, so a repeated call returns early.
    g_splash = nullptr;
    QWidget* owner = splash->parentWidget();
    splash->close();
    if (owner)
        owner->update();
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

bool SplashWindow::eventFilter(QObject*, QEvent* event)
{
    // Hiding is queued rather than done inside the filter; further presses before it runs merely
    // queue calls that find no splash.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // The press only takes the splash away.
        QTimer::singleShot(0, [] { HideSplash(); });
        return true;
    default: return false;
    }
}

} // namespace tarvik::ui
