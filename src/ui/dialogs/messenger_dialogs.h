#pragma once
// The mail dialogs: the Command Center (CommandCenterDialog), where the clan leader
// writes one message to chosen members; the report dialog (BugReportDialog),
// which sends a problem report or an idea to the two report addresses of the
// settings; and the SMTP host question (SmtpHostDialog), asked when no SMTP
// host is set. Mail goes out on a worker thread (MailJob); the dialogs stay
// responsive and the sender's message boxes tell the outcome.
//
// Entry points for the window:
//   OpenCommandCenter - "Messenger" (Ctrl+M) and the control pad's "Messenger"
//   OpenReportDialog  - "Report Problem" (ReportKind::Problem) and
//                       "I have a new idea!" (ReportKind::Idea)

#include "data/clan_document.h"
#include "ui/dialogs/mail_job.h"

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tarvik::ui {

// Asks for the SMTP host name.
class SmtpHostDialog : public QDialog {
    Q_OBJECT
public:
    explicit SmtpHostDialog(QWidget* parent = nullptr);
    std::string Host() const;
    QLineEdit* HostField() const { return m_host; }

private:
    QLineEdit* m_host;
};

// When doc has no SMTP host, asks for one: false when the question was
// cancelled (nothing may be sent), otherwise true with the typed host (also
// an empty one) stored in doc. True at once when a host is set.
bool EnsureSmtpHost(ClanDocument& doc, QWidget* parent);

class CommandCenterDialog : public QDialog {
    Q_OBJECT
public:
    CommandCenterDialog(ClanDocument& doc, QWidget* parent = nullptr);
    ~CommandCenterDialog() override;

    // "Send Message": checks the choice and the SMTP host, then starts the
    // send. The dialog stays open; its send button is disabled meanwhile.
    void SendMessage();
    // The running (or last) send, or nullptr.
    std::shared_ptr<MailJob> Job() const { return m_job; }

    QListWidget* Members() const { return m_members; }
    QCheckBox* SelectAll() const { return m_selectAll; }
    QLineEdit* Subject() const { return m_subject; }
    QPlainTextEdit* Message() const { return m_message; }
    QPushButton* SendButton() const { return m_send; }

public slots:
    // Closing the dialog cancels a running send at its next step.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSelectAll(bool checked);
    void OnSendFinished();

    ClanDocument& m_doc;
    QListWidget* m_members;
    QCheckBox* m_selectAll;
    QLineEdit* m_subject;
    QPlainTextEdit* m_message;
    QPushButton* m_send;
    QLabel* m_status;
    std::shared_ptr<MailJob> m_job;
};

enum class ReportKind { Problem, Idea };

// The report templates, lines ending in CR LF.
std::string ReportTemplate(ReportKind kind);

class BugReportDialog : public QDialog {
    Q_OBJECT
public:
    BugReportDialog(const std::string& text, QWidget* parent = nullptr);
    // The report as the user left it, lines ending in CR LF.
    std::string Text() const;
    QPlainTextEdit* Editor() const { return m_text; }
    QPushButton* SendButton() const { return m_sendButton; }

private:
    QPlainTextEdit* m_text;
    QString m_shown;
    std::string m_original;
    QPushButton* m_sendButton;
};

// Shows the report dialog with the kind's template; on "Send" closes it and,
// after the SMTP host check, sends the report (subject "Idea report and Bug
// report", from the document's e-mail address, to both report addresses).
// Returns the send job, or nullptr when nothing is sent. One report send at
// a time: while one runs, the dialog's "Send" button is disabled.
std::shared_ptr<MailJob> OpenReportDialog(ClanDocument& doc, ReportKind kind, QWidget* parent);

// Shows the Command Center modally.
void OpenCommandCenter(ClanDocument& doc, QWidget* parent);

} // namespace tarvik::ui
