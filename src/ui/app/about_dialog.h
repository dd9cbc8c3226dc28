#pragma once
// AboutDialog: the About box. Releasing the left mouse button anywhere on it
// closes it like OK.

#include <QDialog>

namespace tarvik::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace tarvik::ui
