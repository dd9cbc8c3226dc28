#pragma once
// CAboutDlg: the About box. Releasing the left mouse button anywhere on it
// closes it like OK.

#include <QDialog>

namespace tarvik::ui {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace tarvik::ui
