// The window's network dialogs against real servers on 127.0.0.1: the
// Command Center and a report through aiosmtpd, the daily news from
// in.fingerd, a Hexen II list download from Python's http.server. Run by
// ctest through tests/net_peers/run_peers.sh, which starts the peers; skipped
// otherwise.

#include "net_peers_env.h"
#include "ui/dialogs/list_download_job.h"
#include "ui/dialogs/messenger_dialogs.h"
#include "ui/dialogs/news_dialog.h"

#include "data/categories.h"
#include "dialog_test_support.h"
#include "platform/settings_store.h"
#include "temp_settings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace tarvik::ui {
namespace {

using test::Env;

// Drives the mail, news and list download code over real loopback connections and checks both ends
// of each exchange. A test points the document or the stored settings at a peer's port, starts the
// work through its dialog or job, waits with a time limit, and then checks what was shown and what
// was stored. The three suite names used below are aliases of this one fixture, so they share its
// skip check, settings and recorded message texts. Mail and web files pass through the directory
// named by NET_PEERS_RUN.
class DialogPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so no test tries to reach
        // a peer that isn't there.
        if (const std::string missing = test::NetPeersMissing(); !missing.empty())
            GTEST_SKIP() << missing;
    }
    static std::string Run() { return Env("NET_PEERS_RUN"); }
    test::TempSettings settings;
    test::ScopedThreadSafeUserInterface ui;
};

// The messages aiosmtpd stored (waits a little for count of them), oldest first.
std::vector<std::string> TakeStoredMessages(std::size_t count)
{
    // New mail appears here as one file per message.
    const QString dir = QString::fromStdString(Env("NET_PEERS_RUN") + "/mail/new");
    std::vector<std::string> out;
    // Gives up after 100 waits of 50 ms, about 5 seconds, and then returns whatever is there, so
    // callers must check the size before indexing.
    for (int i = 0; i < 100 && QDir(dir).entryList(QDir::Files).size() < qsizetype(count); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // QDir::Time alone lists the newest first; Reversed turns that round.
    for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile f(dir + "/" + name);
        f.open(QIODevice::ReadOnly);
        out.push_back(f.readAll().toStdString());
        // Removing each message as it is read keeps it out of the next call's count.
        f.remove();
    }
    return out;
}

using SmtpPeer = DialogPeerTest;

TEST_F(SmtpPeer, TheCommandCenterMailsTheCheckedMembers)
{
    ClanDocument doc;
    // Bravo gets checked like the others but has no address, so the mail must go out to the other
    // two only.
    for (const auto& [name, email] : std::vector<std::pair<std::string, std::string>>{
             {"Alpha", "alpha@clan.example"}, {"Bravo", ""}, {"Charlie", "charlie@clan.example"}}) {
        ClanMember m;
        m.m_strName = name;
        m.m_strEmail = email;
        doc.AddMember(m);
    }
    doc.m_strEmail = "leader@clan.example";
    doc.m_strSmtpHost = "127.0.0.1:12525";
    CommandCenterDialog dialog(doc);
    dialog.SelectAll()->setChecked(true);
    dialog.Subject()->setText("War tonight");
    dialog.Message()->setPlainText("Be there.");
    dialog.SendButton()->click();
    ASSERT_NE(dialog.Job(), nullptr);
    ASSERT_TRUE(dialog.Job()->Wait(30000));
    EXPECT_EQ(dialog.Job()->Result(), 1);
    EXPECT_EQ(ui.ui.Texts(),
              (std::vector<std::string>{"Master, Messages were delivered to your email host successfully"}));
    const auto stored = TakeStoredMessages(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NE(stored[0].find("X-RcptTo: alpha@clan.example, charlie@clan.example\n"), std::string::npos) << stored[0];
    EXPECT_NE(stored[0].find("Subject: War tonight\n"), std::string::npos);
    EXPECT_NE(stored[0].find("\n\nBe there.\n"), std::string::npos);
}

TEST_F(SmtpPeer, AReportReachesBothReportAddressesWithItsTemplate)
{
    SettingsStore::WriteString("Internet", "ReportAddress1", "bugs@tarvik.example");
    SettingsStore::WriteString("Internet", "ReportAddress2", "ideas@tarvik.example");
    ClanDocument doc;
    doc.m_strEmail = "player@clan.example";
    doc.m_strSmtpHost = "127.0.0.1:12525";
    // Must be set up before the dialog is opened, because the click has to happen while that call
    // is still running.
    test::WhenModalOpens([](QDialog* d) { d->findChild<QPushButton*>("send")->click(); });
    auto job = OpenReportDialog(doc, ReportKind::Idea, nullptr);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(job->Wait(30000));
    EXPECT_EQ(job->Result(), 1);
    const auto stored = TakeStoredMessages(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NE(stored[0].find("X-RcptTo: bugs@tarvik.example, ideas@tarvik.example\n"), std::string::npos) << stored[0];
    // aiosmtpd stores line feeds; the template's lines arrive in order.
    EXPECT_NE(stored[0].find("\n\nPlease describe your cool ideas\n\nYour Name :\nYour Address :\n\n\n\n"
                             "What is your idea? :\n"),
              std::string::npos)
        << stored[0];
}

using FingerPeer = DialogPeerTest;

TEST_F(FingerPeer, DailyNewsShowsThePlanInItsDialog)
{
    SettingsStore::WriteString("Internet", "NewsHost", "127.0.0.1:10079");
    SettingsStore::WriteString("Internet", "NewsAccount", "tarviknews");
    // The callback writes to these locals by reference; `ended` tells a null result apart from no
    // callback at all.
    NewsDialog* shown = nullptr;
    bool ended = false;
    StartDailyNews(nullptr, [&](NewsDialog* d) {
        shown = d;
        ended = true;
    });
    ASSERT_TRUE(test::WaitUntil([&] { return ended; }, 35000));
    ASSERT_NE(shown, nullptr) << (ui.ui.Texts().empty() ? "" : ui.ui.Texts()[0]);
    EXPECT_TRUE(shown->NewsText().startsWith("Plan:")) << shown->NewsText().toStdString();
    EXPECT_TRUE(shown->NewsText().contains("Loopback news of the day.\nSecond line.\n"));
    shown->close();

    // An account without a plan answers nothing: the failure message.
    SettingsStore::WriteString("Internet", "NewsAccount", "nosuchaccount");
    // Without this reset the second wait would end at once. `shown` still holds the first dialog's
    // pointer, so finding it null below proves that the second callback ran with no dialog.
    ended = false;
    StartDailyNews(nullptr, [&](NewsDialog* d) {
        shown = d;
        ended = true;
    });
    ASSERT_TRUE(test::WaitUntil([&] { return ended; }, 35000));
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(ui.ui.Texts(), (std::vector<std::string>{"Master, I failed to retrieve Tarvik News for you."}));
}

using HttpPeer = DialogPeerTest;

struct CountingObserver : DocumentObserver {
    std::vector<long> hints;
    void OnUpdate(DocumentObserver*, long hint, void*) override { hints.push_back(hint); }
};

TEST_F(HttpPeer, AHexenIIListDownloadUpdatesTheCounts)
{
    const std::string page = Run() + "/www/servers/hexen.html";
    // ofstream creates no directories, so the folder has to exist first.
    QDir().mkpath(QString::fromStdString(Run() + "/www/servers"));
    // The temporary stream closes at the end of this statement, so the whole page is on disk
    // before the download starts. Its three entries give the count of 3 expected below.
    std::ofstream(page, std::ios::binary) << "<html><a address=10.1.0.1\">a</a><a address=10.1.0.2\">b</a>"
                                             "<a address=10.1.0.3\">c</a></html>";
    SettingsStore::WriteString("Internet", "ListFileHost", "127.0.0.1:18000");
    ClanDocument doc;
    CountingObserver observer;
    doc.AddObserver(&observer);
    {
        ListDownloadJob job(doc);
        // The spy is connected before Start, but wait() only sees a signal emitted after it
        // begins, so Finished has to arrive through the event loop.
        QSignalSpy finished(&job, &ListDownloadJob::Finished);
        ASSERT_TRUE(job.Start(ListGame::HexenII));
        ASSERT_TRUE(finished.wait(30000));
    }
    // The observer is declared after the document and so is destroyed first; it is taken off the
    // list before that happens.
    doc.RemoveObserver(&observer);
    EXPECT_EQ(doc.GetCategoryList(IDS_HEXEN2_LIMBO).GetServerCount(), 3);
    // Comparing the whole list also proves that the download sent one update, not one per server.
    EXPECT_EQ(observer.hints, (std::vector<long>{IDS_HEXEN2_LIMBO}));
    EXPECT_EQ(doc.m_bFetching, 0);
}

} // namespace
} // namespace tarvik::ui
