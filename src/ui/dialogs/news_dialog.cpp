/*
 * Fetches the news text on a worker thread and shows it in a read-only window. StartDailyNews
 * moves the callback into a detached thread, which waits for FetchNews and then queues one closure
 * on the application object. That closure builds the dialog and runs the callback, so widgets are
 * made on the GUI thread, and the text, the result and the guarded parent travel by value.
 */
#include "ui/dialogs/news_dialog.h"

#include "net/finger_client.h"
#include "platform/user_interface.h"
#include "ui/dialogs/dialog_text.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <thread>

namespace tarvik::ui {

NewsDialog::NewsDialog(const std::string& news, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tarvik Daily News"));
    // The dialog frees itself on close, because StartDailyNews keeps no pointer to it; a callback
    // that stores the pointer must expect it to end there.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    picture->setAccessibleName(QStringLiteral("Tarvik Daily News"));
    layout->addWidget(picture, 0, Qt::AlignLeft);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("newsText"));
    m_text->setReadOnly(true);
    m_text->setTabChangesFocus(true);
    m_text->setAccessibleName(QStringLiteral("Tarvik Daily News"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setPlainText(ToQt(news).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_text->setMinimumSize(480, 300);
    layout->addWidget(m_text);
    auto* buttons = new QDialogButtonBox;
    QPushButton* done = buttons->addButton(QStringLiteral("Done Reading"), QDialogButtonBox::AcceptRole);
    done->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    done->setFocus();
}

QString NewsDialog::NewsText() const
{
    return m_text->toPlainText();
}

void StartDailyNews(QWidget* parent, std::function<void(NewsDialog*)> shown)
{
    // QPointer turns null when the widget is destroyed, and the queued closure reads it only at
    // the moment it makes the dialog.
    QPointer<QWidget> owner(parent);
    std::thread([owner, shown = std::move(shown)] {
        std::string news;
        const bool ok = FetchNews(news) == 1;
        if (!ok)
            UI().MessageBox(kNewsFailed, "Tarvik", MB_OK);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // The application object lives in the GUI thread, so a queued call runs from that thread's
        // event loop.
        QMetaObject::invokeMethod(
            app,
            [owner, shown, ok, news] {
                NewsDialog* dialog = nullptr;
                if (ok) {
                    dialog = new NewsDialog(news, owner.data());
                    dialog->show();
                    dialog->raise();
                    dialog->activateWindow();
                }
                if (shown)
                    shown(dialog);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace tarvik::ui
