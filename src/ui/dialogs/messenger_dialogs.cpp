/*
 * Collects mail text and recipients from the user and hands them to MailJob, which sends in the
 * background. The Command Center resolves checked member names to addresses and keeps its job, so
 * closing the dialog can cancel it. A report is sent after its dialog has gone, and
 * g_reportRunning, shared by the report dialogs, holds back a second one until the first ends.
 * Both paths go through EnsureSmtpHost before they build a request, and editor text passes from LF
 * to CR LF on its way out.
 */
#include "ui/dialogs/messenger_dialogs.h"

#include "platform/user_interface.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/network_settings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace tarvik::ui {

namespace {

// Added to the item text for display. Such an item's text is no longer the member's name, so it
// must not reach the FindMember lookup; being disabled keeps it out.
const char* const kNoEmail = " (No Email Address)";

// True from just before a report's MailJob starts until its callback runs on the GUI thread.
std::atomic<bool> g_reportRunning{false};

QString ForEditor(const std::string& text)
{
    return ToQt(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Folds CR LF to LF first, so that line ends already in CR LF do not gain a second CR: "a\r\nb\nc"
// becomes "a\nb\nc" and then "a\r\nb\r\nc".
std::string WithCrLf(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQt(t);
}

QPlainTextEdit* MessageEditor(const char* objectName)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    // Return starts a new line; Tab moves on.
    edit->setTabChangesFocus(true);
    return edit;
}

} // namespace

// SMTP host

SmtpHostDialog::SmtpHostDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    auto* layout = new QVBoxLayout(this);
    m_host = new QLineEdit;
    m_host->setObjectName(QStringLiteral("smtpHostName"));
    layout->addWidget(BuddyLabel(QStringLiteral("SMTP Host Name"), m_host));
    layout->addWidget(m_host);
    for (const char* line : {"You can find host name by check your email program",
                             "If you are using Eudora, select menu TOOL->OPTIONS", "Select SENDING EMAIL"})
        layout->addWidget(new QLabel(QString::fromLatin1(line)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Blanks around the typed name are dropped, so an entry of spaces alone counts as empty.
std::string SmtpHostDialog::Host() const
{
    return FromQt(m_host->text().trimmed());
}

bool EnsureSmtpHost(ClanDocument& doc, QWidget* parent)
{
    if (!doc.m_strSmtpHost.empty())
        return true;
    SmtpHostDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // An empty answer is stored too, which means the question comes up again at the next send.
    doc.m_strSmtpHost = dialog.Host();
    return true;
}

// Command Center

CommandCenterDialog::CommandCenterDialog(ClanDocument& doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("Command Center"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Command Center "));
    auto* grid = new QGridLayout(group);
    outer->addWidget(group);

    m_members = new QListWidget;
    m_members->setObjectName(QStringLiteral("memberList"));
    m_members->setAccessibleName(QStringLiteral("Member List"));
    for (const ClanMember& member : doc.m_members) {
        auto* item = new QListWidgetItem(ToQt(member.m_strName), m_members);
        if (member.m_strEmail.empty()) {
            item->setText(ToQt(member.m_strName + kNoEmail));
            item->setFlags(Qt::ItemIsUserCheckable); // greyed: cannot be checked
        } else {
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        item->setCheckState(Qt::Unchecked);
    }
    m_selectAll = new QCheckBox(QStringLiteral("Select All"));
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    m_subject = new QLineEdit;
    m_subject->setObjectName(QStringLiteral("subject"));
    m_message = MessageEditor("message");

    // Two columns, each read from top to bottom: the members, then the message.
    auto* left = new QVBoxLayout;
    left->addWidget(BuddyLabel(QStringLiteral("Member List"), m_members));
    left->addWidget(m_members, 1);
    left->addWidget(m_selectAll);
    auto* right = new QVBoxLayout;
    right->addWidget(BuddyLabel(QStringLiteral("Subject"), m_subject));
    right->addWidget(m_subject);
    right->addWidget(BuddyLabel(QStringLiteral("Message"), m_message));
    right->addWidget(m_message, 1);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnMinimumWidth(1, 320);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("sendStatus"));
    m_send = new QPushButton(QStringLiteral("Send Message"));
    m_send->setObjectName(QStringLiteral("sendMessage"));
    // Keeps this button from becoming the one Return presses when it has the focus; Close holds
    // that role.
    m_send->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_send);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    connect(m_selectAll, &QCheckBox::toggled, this, &CommandCenterDialog::OnSelectAll);
    connect(m_send, &QPushButton::clicked, this, &CommandCenterDialog::SendMessage);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Return in the subject goes on to the message instead of closing the
    // dialog and losing what was typed.
    m_subject->installEventFilter(this);
}

bool CommandCenterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_subject && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_message->setFocus(Qt::TabFocusReason);
            // Swallows the key press, so it does not travel on to the dialog and trigger the
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Covers a dialog destroyed without passing through done. The worker holds its own reference to
// the job, so releasing m_job here does not end the job's life.
CommandCenterDialog::~CommandCenterDialog()
{
    if (m_job)
        m_job->Cancel();
}

void CommandCenterDialog::OnSelectAll(bool checked)
{
    for (int i = 0; i < m_members->count(); ++i) {
        QListWidgetItem* item = m_members->item(i);
        // Disabled items are members without an address; they stay unchecked whatever "Select All"
        // says.
        if (item->flags() & Qt::ItemIsEnabled)
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void CommandCenterDialog::SendMessage()
{
    // The disabled button stops clicks, but SendMessage is public and can be called directly while
    // a send is under way.
    if (m_job && !m_job->Finished())
        return;
    std::vector<std::string> checked;
    for (int i = 0; i < m_members->count(); ++i) {
        QListWidgetItem* item = m_members->item(i);
        if ((item->flags() & Qt::ItemIsEnabled) && item->checkState() == Qt::Checked)
            checked.push_back(FromQt(item->text()));
    }
    if (checked.empty()) {
        UI().MessageBox("My Lord " + m_doc.m_player.m_strName + ", Who is going to receive your command?", "Tarvik",
                        MB_OK);
        return;
    }
    // Comes after the check for recipients, so nobody is asked for a host when there is no one to
    // write to.
    if (!EnsureSmtpHost(m_doc, this))
        return;
    MailRequest request;
    request.host = m_doc.m_strSmtpHost;
    request.subject = FromQt(m_subject->text());
    request.sender = m_doc.m_strEmail;
    request.body = WithCrLf(m_message->toPlainText());
    for (const std::string& name : checked) {
        // The list holds names from when the dialog was built, so each is looked up again in the
        // document. A name no longer found, or a member whose address is now empty, is skipped.
        const int at = m_doc.FindMember(name);
        if (at < 0)
            continue;
        const std::string email = m_doc.GetMember(at).m_strEmail;
        if (!email.empty())
            request.recipients.push_back(email);
    }
    m_send->setEnabled(false);
    m_status->setText(QStringLiteral("Sending the message..."));
    // Passing the dialog as receiver keeps the callback, which captures this, from running once
    // the dialog is destroyed.
    m_job = MailJob::Start(std::move(request), this, [this](int) { OnSendFinished(); });
}

// MailJob marks itself finished before it calls back, so a click on the re-enabled button gets
// past the check at the top of SendMessage. The result is not needed here.
void CommandCenterDialog::OnSendFinished()
{
    m_send->setEnabled(true);
    m_status->clear();
}

// Accepting and rejecting a QDialog both end up here, so the cancel covers the Close button and
// Escape alike.
void CommandCenterDialog::done(int result)
{
    if (m_job && !m_job->Finished())
        m_job->Cancel();
    QDialog::done(result);
}

void OpenCommandCenter(ClanDocument& doc, QWidget* parent)
{
    CommandCenterDialog dialog(doc, parent);
    dialog.exec();
}

// Reports

std::string ReportTemplate(ReportKind kind)
{
    if (kind == ReportKind::Problem)
        return "Please describe your problem(s) or question(s) in as much detail as possible!\r\n"
               "\r\n"
               "Your Name :\r\n"
               "Your Email Address :\r\n"
               "\r\n"
               "What is the problem? :\r\n";
    return "Please describe your cool ideas\r\n"
           "\r\n"
           "Your Name :\r\n"
           "Your Address :\r\n"
           "\r\n"
           "\r\n"
           "\r\n"
           "What is your idea? :\r\n";
}

BugReportDialog::BugReportDialog(const std::string& text, QWidget* parent) : QDialog(parent), m_original(text)
{
    setWindowTitle(QStringLiteral("Tarvik's Messenger"));
    auto* layout = new QVBoxLayout(this);
    m_text = MessageEditor("report");
    m_text->setAccessibleName(QStringLiteral("Report"));
    // Kept in the editor's LF form, so that Text can tell by comparison whether the user changed
    // anything.
    m_shown = ForEditor(text);
    m_text->setPlainText(m_shown);
    m_text->setMinimumSize(460, 260);
    layout->addWidget(m_text);
    auto* buttons = new QDialogButtonBox;
    m_sendButton = buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    m_sendButton->setObjectName(QStringLiteral("send"));
    m_sendButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // One report at a time: "Send" waits for the one still on its way.
    auto update = [this] { m_sendButton->setEnabled(!g_reportRunning); };
    update();
    // The flag sends no signal when it changes, so the button is brought up to date four times a
    // second. The timer is a child of the dialog and ends with it.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, update);
    timer->start(250);
    m_text->setFocus();
}

// Unchanged text comes back as the very string given to the constructor, without a trip through
// the Qt conversions. An edited text is rebuilt with CR LF.
std::string BugReportDialog::Text() const
{
    const QString now = m_text->toPlainText();
    return now == m_shown ? m_original : WithCrLf(now);
}

std::shared_ptr<MailJob> OpenReportDialog(ClanDocument& doc, ReportKind kind, QWidget* parent)
{
    // The inner block destroys the report dialog before the host question can appear, so just the
    // text is carried out of it.
    std::string text;
    {
        BugReportDialog dialog(ReportTemplate(kind), parent);
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
        text = dialog.Text();
    }
    // The flag is tested first, so a report that cannot go out now does not bring up the host
    // question.
    if (g_reportRunning || !EnsureSmtpHost(doc, parent))
        return nullptr;
    MailRequest request;
    request.host = doc.m_strSmtpHost;
    request.subject = "Idea report and Bug report";
    request.sender = doc.m_strEmail;
    request.body = text;
    const auto addresses = ReportAddresses();
    request.recipients.assign(addresses.begin(), addresses.end());
    // Set before the job starts, so the callback's reset always comes after it.
    g_reportRunning = true;
    // No receiver is given on purpose of the flag: were the callback tied to a window that closed
    // early, the flag would stay set and "Send" would remain disabled.
    return MailJob::Start(std::move(request), nullptr, [](int) { g_reportRunning = false; });
}

} // namespace tarvik::ui
