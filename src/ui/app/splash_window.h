#pragma once
// SplashWindow: our badge over the first moments of start-up. It goes after
// 750 ms or at the first key or mouse press, which it swallows.

#include <QWidget>

namespace tarvik::ui {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static void EnableSplash(bool enable);
    // Shows the splash (once) centred on the screen; nothing when disabled.
    static void ShowSplash(QWidget* parent);
    static void HideSplash();
    static SplashWindow* Current();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SplashWindow(QWidget* parent);
    ~SplashWindow() override;
    QPixmap m_picture;
};

} // namespace tarvik::ui
