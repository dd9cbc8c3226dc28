#include "ui/app/splash_window.h"

#include "ui/app/artwork.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace tarvik::ui {

namespace {
CSplashWnd* g_splash = nullptr;
bool g_enabled = true;
constexpr int kSplashTime = 750; // ms
}

void CSplashWnd::EnableSplash(bool enable) { g_enabled = enable; }

CSplashWnd* CSplashWnd::Current() { return g_splash; }

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(SplashPixmap())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_picture.deviceIndependentSize().toSize());
    setCursor(Qt::ArrowCursor);
    setAccessibleName(QStringLiteral("Tarvik"));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    qApp->installEventFilter(this);
    QTimer::singleShot(kSplashTime, this, [] { HideSplash(); });
}

CSplashWnd::~CSplashWnd()
{
    qApp->removeEventFilter(this);
    if (g_splash == this)
        g_splash = nullptr;
}

void CSplashWnd::ShowSplash(QWidget* parent)
{
    if (!g_enabled || g_splash)
        return;
    g_splash = new CSplashWnd(parent);
    g_splash->show();
    g_splash->repaint();
}

void CSplashWnd::HideSplash()
{
    if (!g_splash)
        return;
    CSplashWnd* splash = g_splash;
    g_splash = nullptr;
    QWidget* owner = splash->parentWidget();
    splash->close();
    if (owner)
        owner->update();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

bool CSplashWnd::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // The press only takes the splash away.
        QTimer::singleShot(0, [] { HideSplash(); });
        return true;
    default:
        return false;
    }
}

} // namespace tarvik::ui
