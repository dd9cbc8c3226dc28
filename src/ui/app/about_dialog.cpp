/*
 * Builds a fixed-size box with a picture, a version line and an OK button; the button and a left
 * mouse release both end in accept(), so the dialog's result is the same.
 */
#include "ui/app/about_dialog.h"

#include "ui/base/artwork.h"

#include "tarvik_version.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik::ui {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tarvik"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(AboutPixmap());
    picture->setFixedSize(354, 204);
    picture->setAccessibleName(QStringLiteral("Tarvik"));
    layout->addWidget(picture, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* text =
        new QLabel(QStringLiteral("Tarvik %1 - server browser and clan manager for Quake, QuakeWorld and Hexen II")
                       .arg(QStringLiteral(TARVIK_VERSION)),
                   this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The dialog takes its size from the layout and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Clicks on the labels arrive here too, because a plain QLabel ignores mouse events and Qt
    // passes them to the parent.
    if (event->button() == Qt::LeftButton) {
        accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

} // namespace tarvik::ui
