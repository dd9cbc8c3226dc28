// The daily news: fetched on a worker from a scripted finger server, shown in
// its own dialog per request; failures give the failure message.

#include "ui/dialogs/news_dialog.h"

#include "../net/scripted_server.h"
#include "dialog_test_support.h"
#include "platform/settings_store.h"
#include "temp_settings.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tarvik::ui {
namespace {

using test::ScriptedConnection;
using test::ScriptedServer;

TEST(DailyNews, TwoQuickRequestsGiveTwoDialogsWithThePlan)
{
    // Declared first and so destroyed last: the settings outlast the scripted server that is
    // created after them.
    test::TempSettings settings;
    test::ScopedThreadSafeUserInterface ui;
    ScriptedServer finger(
        [](ScriptedConnection& c) {
            // Reads up to the line end before answering, so the request is complete in the
            // transcript compared below.
            c.ReadUntil("\r\n");
            c.Write("Login: tarviknews\r\nPlan:\r\nServers are up.\r\n");
        },
        2);
    SettingsStore::WriteString("Internet", "NewsHost", "127.0.0.1:" + std::to_string(finger.Port()));
    SettingsStore::WriteString("Internet", "NewsAccount", "daily");

    std::vector<NewsDialog*> shown;
    auto note = [&](NewsDialog* d) { shown.push_back(d); };
    // Both requests start before the test waits for either, so neither may replace or swallow the
    // other.
    StartDailyNews(nullptr, note);
    StartDailyNews(nullptr, note);
    ASSERT_TRUE(test::WaitUntil([&] { return shown.size() == 2; }));
    for (NewsDialog* d : shown) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Tarvik Daily News");
        EXPECT_TRUE(d->isVisible());
        // The "Login:" line is dropped and each CR LF becomes a single line feed; the text starts
        // at "Plan:".
        EXPECT_EQ(d->NewsText(), "Plan:\nServers are up.\n");
        auto* done = d->findChild<QPushButton*>();
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->text(), "Done Reading");
    }
    EXPECT_NE(shown[0], shown[1]);
    // The account "daily" from the settings is sent after the "/w " prefix, once per request.
    EXPECT_EQ(finger.WaitForTranscripts(2), (std::vector<std::string>{"/w daily\r\n", "/w daily\r\n"}));
    EXPECT_TRUE(ui.ui.Texts().empty());
    for (NewsDialog* d : shown)
        d->findChild<QPushButton*>()->click(); // closes and deletes it
}

TEST(DailyNews, AFailedRequestSaysSoAndShowsNoDialog)
{
    test::TempSettings settings;
    test::ScopedThreadSafeUserInterface ui;
    // The top-level name "invalid" is reserved and does not resolve, so the request fails without
    // a server.
    SettingsStore::WriteString("Internet", "NewsHost", "news.invalid");
    bool ended = false;
    // A non-null marker that is never dereferenced: only a callback that really passes nullptr can
    // satisfy the check below.
    NewsDialog* dialog = reinterpret_cast<NewsDialog*>(1);
    StartDailyNews(nullptr, [&](NewsDialog* d) {
        ended = true;
        dialog = d;
    });
    ASSERT_TRUE(test::WaitUntil([&] { return ended; }));
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(ui.ui.Texts(), (std::vector<std::string>{"Master, I failed to retrieve Tarvik News for you."}));
}

} // namespace
} // namespace tarvik::ui
