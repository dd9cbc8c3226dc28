// The Command Center, the report dialog and the SMTP host question against a
// scripted SMTP server on loopback: who receives the message, the report
// templates byte for byte, the host question, and closing during a send.

#include "ui/dialogs/messenger_dialogs.h"

#include "../net/scripted_server.h"
#include "dialog_test_support.h"
#include "temp_settings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

namespace tarvik::ui {
namespace {

using test::ScopedThreadSafeUserInterface;
using test::ScriptedConnection;
using test::ScriptedServer;
using test::WhenModalOpens;

// Sends mail from the Command Center and the report dialog to a small SMTP server inside the test
// and compares what that server received. A test points the document at the server's address,
// works the dialog, waits for the job it started and then reads the transcript. Modal dialogs
// block their caller, so the code that answers one is registered with WhenModalOpens before the
// call that opens it. A null job means that no send was started.
const char* const kDelivered = "Master, Messages were delivered to your email host successfully";

// A well-behaved SMTP server; with stallAtRecipient it keeps the client
// waiting for the answer to its recipient until released.
struct SmtpPeer {
    // The three flags are shared between the test and the code that answers the connection, hence
    // atomic. The test sets stallAtRecipient and release; the server side sets stalled.
    std::atomic<bool> stallAtRecipient{false};
    std::atomic<bool> stalled{false};
    std::atomic<bool> release{false};
    // Declared after the flags so that they exist before a connection can reach Play, and so that
    // the server is destroyed before them.
    ScriptedServer server{[this](ScriptedConnection& c) { Play(c); }};

    // Greets first, as SMTP requires, then gives one answer per command line. It ends at QUIT,
    // when nothing more can be read, or after 100 lines, so a confused client cannot keep it busy
    // for ever.
    void Play(ScriptedConnection& c)
    {
        c.Write("220 loopback ESMTP\r\n");
        for (int i = 0; i < 100; ++i) {
            const std::string line = c.ReadUntil("\r\n");
            if (line.empty())
                return;
            // Cuts the command word at the first space, line end or colon: "RCPT TO:<a>" gives
            // "RCPT" and "QUIT" stays whole.
            const std::string verb = line.substr(0, line.find_first_of(" \r:"));
            if (verb == "RCPT" && stallAtRecipient) {
                // Tells the test that the client is now waiting for an answer. The wait ends after
                // about 10 seconds, 400 times 25 ms, even without a release, and the recipient is
                // then accepted as usual.
                stalled = true;
                for (int k = 0; k < 400 && !release; ++k)
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            if (verb == "DATA") {
                c.Write("354 go ahead\r\n");
                // After the 354 answer the lines are message text up to a dot alone on a line.
                // They are read in one piece so that none is taken for a command.
                if (c.ReadUntil("\r\n.\r\n").empty())
                    return;
                c.Write("250 queued\r\n");
            } else if (verb == "QUIT") {
                c.Write("221 bye\r\n");
                return;
            } else {
                c.Write("250 ok\r\n");
            }
        }
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(server.Port()); }
    std::string Transcript() const
    {
        // Waits for one transcript to be complete. If none arrives the result is an empty string,
        // so the first element is never read from an empty list.
        const auto t = server.WaitForTranscripts(1, 10000);
        return t.empty() ? std::string() : t[0];
    }
};

// Returns the addresses in the order they were sent and keeps repeats, so a comparison with the
// result also catches a recipient named twice.
std::vector<std::string> Recipients(const std::string& transcript)
{
    std::vector<std::string> out;
    const std::regex rcpt("RCPT TO:<([^>]*)>\r\n");
    for (auto it = std::sregex_iterator(transcript.begin(), transcript.end(), rcpt); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

// Three members, the second without an e-mail address.
void AddClan(ClanDocument& doc)
{
    for (const auto& [name, email] : std::vector<std::pair<std::string, std::string>>{
             {"Alpha", "alpha@example.org"}, {"Bravo", ""}, {"Charlie", "charlie@example.org"}}) {
        ClanMember m;
        m.m_strName = name;
        m.m_strEmail = email;
        doc.AddMember(m);
    }
    // The name appears in the messages to the user ("My Lord Zedide"), the address as the sender
    // in MAIL FROM.
    doc.m_player.m_strName = "Zedide";
    doc.m_strEmail = "leader@example.org";
}

// Members are built in the order declared and destroyed in reverse, so the temporary settings and
// the scripted message boxes are in place for as long as the document exists.
class Messenger : public ::testing::Test {
protected:
    void SetUp() override { AddClan(doc); }
    test::TempSettings settings;
    ScopedThreadSafeUserInterface ui;
    ClanDocument doc;
};

TEST_F(Messenger, MembersWithoutAddressAreGreyedAndSelectAllSkipsThem)
{
    CommandCenterDialog dialog(doc);
    EXPECT_EQ(dialog.windowTitle(), "Command Center");
    QListWidget* list = dialog.Members();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Alpha");
    EXPECT_EQ(list->item(1)->text(), "Bravo (No Email Address)");
    // Bravo stays in the list so that the gap is visible, but the entry is disabled and "select
    // all" must pass over it.
    EXPECT_FALSE(list->item(1)->flags() & Qt::ItemIsEnabled);
    dialog.SelectAll()->setChecked(true);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    dialog.SelectAll()->setChecked(false);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(test::AccessibleName(dialog.Subject()), "Subject");
    EXPECT_EQ(test::AccessibleName(dialog.Message()), "Message");
    EXPECT_EQ(test::AccessibleName(dialog.Members()), "Member List");
}

TEST_F(Messenger, NothingCheckedAsksWhoReceivesTheCommand)
{
    // A host is set so that the question for one does not come up. Nothing is sent to it, because
    // without a checked member no job is started.
    doc.m_strSmtpHost = "127.0.0.1:1";
    CommandCenterDialog dialog(doc);
    dialog.SendButton()->click();
    EXPECT_EQ(ui.ui.Texts(), (std::vector<std::string>{"My Lord Zedide, Who is going to receive your command?"}));
    EXPECT_EQ(dialog.Job(), nullptr);
}

TEST_F(Messenger, TheMessageGoesToTheCheckedMembersAndTheDialogStaysUsable)
{
    SmtpPeer peer;
    doc.m_strSmtpHost = peer.Host();
    CommandCenterDialog dialog(doc);
    dialog.show();
    // Row 2 is Charlie, and the transcript must then name this address alone.
    dialog.Members()->item(2)->setCheckState(Qt::Checked);
    dialog.Subject()->setText("Practice");
    dialog.Message()->setPlainText("Tonight at nine.\nBring rockets.");
    dialog.SendButton()->click();
    ASSERT_NE(dialog.Job(), nullptr);
    EXPECT_FALSE(dialog.SendButton()->isEnabled()); // one send at a time
    ASSERT_TRUE(test::WaitUntil([&] { return dialog.Job()->Finished(); }));
    EXPECT_TRUE(dialog.SendButton()->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Job()->Result(), 1);
    EXPECT_EQ(ui.ui.Texts(), (std::vector<std::string>{kDelivered}));
    const std::string t = peer.Transcript();
    EXPECT_EQ(Recipients(t), (std::vector<std::string>{"charlie@example.org"}));
    EXPECT_NE(t.find("MAIL FROM:<leader@example.org>\r\n"), std::string::npos);
    EXPECT_NE(t.find("Subject:Practice\r\n"), std::string::npos);
    // The first line end closes the last header, the second is the blank line that ends the
    // headers, and the third is an empty line before the text. Each "\n" typed is sent as "\r\n",
    // and the lone dot ends the message.
    EXPECT_NE(t.find("\r\n\r\n\r\nTonight at nine.\r\nBring rockets.\r\n.\r\n"), std::string::npos);
}

TEST_F(Messenger, WithoutAHostTheHostQuestionDecides)
{
    // Cancel: nothing is sent and nothing is said.
    {
        CommandCenterDialog dialog(doc);
        dialog.Members()->item(0)->setCheckState(Qt::Checked);
        QString title;
        // Registered first because SendMessage does not return until the host question is
        // answered. The title is copied out and checked afterwards.
        WhenModalOpens([&](QDialog* d) {
            title = d->windowTitle();
            d->reject();
        });
        dialog.SendMessage();
        EXPECT_EQ(title, "Dialog");
        EXPECT_EQ(dialog.Job(), nullptr);
        EXPECT_TRUE(ui.ui.Texts().empty());
        EXPECT_EQ(doc.m_strSmtpHost, "");
    }
    // OK with a host: it is stored and the message sent.
    SmtpPeer peer;
    // A new dialog on the same document: the cancelled question left the host empty, so it is
    // asked again.
    CommandCenterDialog dialog(doc);
    dialog.Members()->item(0)->setCheckState(Qt::Checked);
    WhenModalOpens([&](QDialog* d) {
        auto* host = d->findChild<QLineEdit*>("smtpHostName");
        EXPECT_EQ(test::AccessibleName(host), "SMTP Host Name");
        host->setText(QString::fromStdString(peer.Host()));
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    dialog.SendMessage();
    // The typed host is kept in the document and used for this very send, as the recipient in the
    // server's transcript shows.
    EXPECT_EQ(doc.m_strSmtpHost, peer.Host());
    ASSERT_NE(dialog.Job(), nullptr);
    ASSERT_TRUE(dialog.Job()->Wait(10000));
    EXPECT_EQ(Recipients(peer.Transcript()), (std::vector<std::string>{"alpha@example.org"}));
}

TEST_F(Messenger, AnEmptyHostTypedIsStoredAndTheSenderSaysItIsMissing)
{
    CommandCenterDialog dialog(doc);
    dialog.Members()->item(0)->setCheckState(Qt::Checked);
    // OK with an empty field is not the same as Cancel: a job is started, and it is the job that
    // reports the missing host.
    WhenModalOpens([](QDialog* d) { d->accept(); });
    dialog.SendMessage();
    ASSERT_NE(dialog.Job(), nullptr);
    ASSERT_TRUE(dialog.Job()->Wait(10000));
    EXPECT_EQ(doc.m_strSmtpHost, "");
    EXPECT_EQ(ui.ui.Texts(), (std::vector<std::string>{"Please Enter SMTP hostname in Option page, Thank you."}));
}

TEST_F(Messenger, ClosingTheDialogEndsTheSendWithoutDeliveringHalfAMessage)
{
    SmtpPeer peer;
    // Has to be set before the send, since the server looks at it when the recipient line arrives.
    peer.stallAtRecipient = true;
    doc.m_strSmtpHost = peer.Host();
    // Held outside the block so that the job can still be waited for and its result read after the
    // dialog is destroyed.
    std::shared_ptr<MailJob> job;
    {
        CommandCenterDialog dialog(doc);
        dialog.show();
        dialog.Members()->item(0)->setCheckState(Qt::Checked);
        dialog.Message()->setPlainText("half");
        dialog.SendMessage();
        job = dialog.Job();
        ASSERT_NE(job, nullptr);
        // The server keeps the send waiting; the dialog still answers.
        ASSERT_TRUE(test::WaitUntil([&] { return peer.stalled.load(); }));
        // The send is held up at the server at this moment, so this line only works because the
        // dialog does not wait for it.
        dialog.Subject()->setText("still typing");
        EXPECT_FALSE(job->Finished());
        dialog.reject();
    }
    // Released only after the dialog is gone. The server now accepts the recipient, and the job
    // must still stop there: result 0, where a delivered message gives 1.
    peer.release = true;
    ASSERT_TRUE(job->Wait(20000));
    EXPECT_EQ(job->Result(), 0);
    EXPECT_TRUE(ui.ui.Texts().empty()); // no message box after the user closed the dialog
    const std::string t = peer.Transcript();
    EXPECT_NE(t.find("RCPT TO:<alpha@example.org>"), std::string::npos);
    EXPECT_EQ(t.find("DATA"), std::string::npos); // the message never started
}

TEST_F(Messenger, ReportsSendTheTemplatesByteForByteToBothReportAddresses)
{
    struct Case {
        ReportKind kind;
        const char* text;
    };
    const Case cases[] = {
        {ReportKind::Problem,
         "Please describe your problem(s) or question(s) in as much detail as possible!\r\n\r\nYour Name :\r\n"
         "Your Email Address :\r\n\r\nWhat is the problem? :\r\n"},
        {ReportKind::Idea,
         "Please describe your cool ideas\r\n\r\nYour Name :\r\nYour Address :\r\n\r\n\r\n\r\nWhat is your idea? "
         ":\r\n"},
    };
    settings.Path("x");
    // The report's recipients come from the settings, not from the member list, and are expected
    // in the order of the two keys.
    SettingsStore::WriteString("Internet", "ReportAddress1", "first@example.org");
    SettingsStore::WriteString("Internet", "ReportAddress2", "second@example.org");
    for (const Case& c : cases) {
        EXPECT_EQ(ReportTemplate(c.kind), c.text);
        // A new server for each kind of report, so the first transcript belongs to this case
        // alone.
        SmtpPeer peer;
        doc.m_strSmtpHost = peer.Host();
        QString shown, title;
        WhenModalOpens([&](QDialog* d) {
            title = d->windowTitle();
            shown = d->findChild<QPlainTextEdit*>("report")->toPlainText();
            d->findChild<QPushButton*>("send")->click();
        });
        auto job = OpenReportDialog(doc, c.kind, nullptr);
        ASSERT_NE(job, nullptr);
        ASSERT_TRUE(job->Wait(10000));
        EXPECT_EQ(title, "Tarvik's Messenger");
        // The edit field returns its line ends as "\n", while the template has "\r\n"; the
        // expected text is converted before comparing.
        EXPECT_EQ(shown.toStdString() + "", std::regex_replace(std::string(c.text), std::regex("\r\n"), "\n"));
        const std::string t = peer.Transcript();
        EXPECT_EQ(Recipients(t), (std::vector<std::string>{"first@example.org", "second@example.org"}));
        EXPECT_NE(t.find("Subject:Idea report and Bug report\r\n"), std::string::npos);
        // The template already ends with a line end, so the closing dot follows directly and no
        // empty line is put between them.
        EXPECT_NE(t.find("\r\n\r\n\r\n" + std::string(c.text) + ".\r\n"), std::string::npos);
    }

    // The text as the user leaves it is what is sent; Cancel sends nothing.
    SmtpPeer peer;
    doc.m_strSmtpHost = peer.Host();
    WhenModalOpens([](QDialog* d) {
        auto* edit = d->findChild<QPlainTextEdit*>("report");
        // The typing has to begin after the template, below its last question.
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, "It crashed.");
        QTest::keyClick(edit, Qt::Key_Return);
        // A line holding only a dot would end the message early in SMTP, so it must go out as two
        // dots. The text has no line end after it; one is added before the dot that closes the
        // message.
        QTest::keyClicks(edit, ".");
        d->findChild<QPushButton*>("send")->click();
    });
    auto job = OpenReportDialog(doc, ReportKind::Problem, nullptr);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(job->Wait(10000));
    EXPECT_NE(peer.Transcript().find("What is the problem? :\r\nIt crashed.\r\n..\r\n.\r\n"), std::string::npos);
    WhenModalOpens([](QDialog* d) { d->reject(); });
    EXPECT_EQ(OpenReportDialog(doc, ReportKind::Idea, nullptr), nullptr);
}

TEST_F(Messenger, AReportWithoutHostAsksForOneAndCancelSendsNothing)
{
    // Two dialogs nest here: pressing send opens the host question and blocks until it is
    // answered. The answer to the inner dialog is therefore registered from inside the outer one,
    // before the click.
    WhenModalOpens([](QDialog* d) {
        WhenModalOpens([](QDialog* host) { host->reject(); }, d);
        d->findChild<QPushButton*>("send")->click();
    });
    EXPECT_EQ(OpenReportDialog(doc, ReportKind::Problem, nullptr), nullptr);
    EXPECT_TRUE(ui.ui.Texts().empty());
}

} // namespace
} // namespace tarvik::ui

namespace tarvik::ui {
namespace {

TEST(MessengerKeys, ReturnInTheSubjectMovesOnAndEscapeCloses)
{
    ClanDocument doc;
    CommandCenterDialog dialog(doc);
    dialog.show();
    // QApplication reports a focus widget only for the active window; without this the focus check
    // below would have nothing to compare.
    QApplication::setActiveWindow(&dialog);
    dialog.Subject()->setFocus();
    QTest::keyClicks(dialog.Subject(), "Orders");
    // In a QDialog, Return normally presses the default button. Here it must leave the dialog open
    // and the subject unchanged and only move the focus to the message.
    QTest::keyClick(dialog.Subject(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Subject()->text(), "Orders");
    EXPECT_EQ(QApplication::focusWidget(), dialog.Message());
    QTest::keyClicks(dialog.Message(), "line one");
    QTest::keyClick(dialog.Message(), Qt::Key_Return); // a new line, not the end of the dialog
    QTest::keyClicks(dialog.Message(), "line two");
    EXPECT_EQ(dialog.Message()->toPlainText(), "line one\nline two");
    EXPECT_TRUE(dialog.isVisible());
    // Pressed in the message field, not on the dialog: the key has to be passed up from the editor
    // for the dialog to close.
    QTest::keyClick(dialog.Message(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace tarvik::ui
