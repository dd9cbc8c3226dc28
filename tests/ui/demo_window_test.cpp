// The demo end to end: the demo session's clan file opens in the window, a
// category refreshes from the simulated servers, the panes show the chosen
// server and the hunter finds a clan member.
#include "data/categories.h"
#include "data/clan_document.h"
#include "demo/demo_session.h"
#include "recording_user_interface.h"
#include "refresh/refresh_runner.h"
#include "refresh/refresh_target.h"
#include "temp_settings.h"
#include "ui/app/command_wiring.h"
#include "ui/base/command_ids.h"
#include "ui/dialogs/hunter_dialog.h"
#include "ui/frame/control_pad.h"
#include "ui/frame/main_window.h"
#include "ui/views/detail_panes.h"
#include "ui/views/main_list_view.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

// Scans the first column from the top and returns the first row whose text equals name exactly, or
// -1 when no row does, so callers check the result before using it as a row.
int RowOfName(MainListView& view, const std::string& name)
{
    for (int r = 0; r < view.Model().rowCount(); ++r)
        if (view.Model().CellText(r, 0) == name)
            return r;
    return -1;
}

TEST(DemoWindow, RefreshesACategoryAndShowsItsServers)
{
    // These two come first so that the temporary settings and the recording interface are in place
    // before the session, document and window are built, and are destroyed after them.
    TempSettings userSettings;
    ScopedUserInterface ui;
    DemoSession demo;
    ASSERT_TRUE(demo.Start(TARVIK_SIM)) << demo.Error();
    auto doc = std::make_unique<ClanDocument>();
    ASSERT_TRUE(doc->OnOpenDocument(demo.ClanFile())) << doc->LastError();
    auto frame = std::make_unique<MainWindow>(doc.get(), false);
    InstallDetailPanes(*frame, *doc);
    InstallHunter(*frame);
    frame->resize(1280, 800);
    frame->show();
    QApplication::processEvents();
    MainListView& view = *frame->MainList();

    frame->SetViewMode(IDS_QW_CTF);
    ASSERT_EQ(view.Model().rowCount(), 3);
    QTest::mouseClick(frame->Pad()->Button(IDC_REFRESH), Qt::LeftButton);
    // Waits for both the button to come up and the runner to stop, in steps of 20 ms up to 15 s.
    // The loop also ends on a timeout, which the assertion after it catches.
    for (int waited = 0; waited < 15000 && (frame->Pad()->RefreshChecked() || view.Runner().Running()); waited += 20)
        QTest::qWait(20);
    ASSERT_FALSE(view.Runner().Running());
    QTest::qWait(100);

    const int row = RowOfName(view, "QW CTF Wildcat");
    ASSERT_GE(row, 0);
    EXPECT_EQ(view.Model().CellText(row, kPlayersColumn), "12/16");
    EXPECT_EQ(view.Model().CellText(row, kMapColumn), "ctf1");
    EXPECT_NE(view.Model().CellText(row, kPingColumn), "9999ms");

    view.SelectRow(row);
    // With 12/16 in the players cell, the players pane has to hold 12 rows.
    view.UpdateDetailPanes();
    EXPECT_EQ(frame->PlayersPane()->Model().rowCount(), 12);
    EXPECT_GT(frame->RulesPane()->Model().rowCount(), 0);
    if (const char* path = std::getenv("TARVIK_SCREENSHOT")) // a picture for the README
        frame->grab().save(QString::fromLocal8Bit(path));

    // The hunter finds a player of the refreshed servers.
    const std::string player = frame->PlayersPane()->Model().CellText(0, 1);
    // The callback switches the view, so the mode and tab checked below hold only if the search
    // called it.
    EXPECT_GT(RunHunterSearch(*doc, "PLAYER", player, [&] { frame->SetViewMode(ID_SEARCH_RESULTS); }), 0);
    EXPECT_EQ(view.ViewMode(), ID_SEARCH_RESULTS);
    EXPECT_EQ(frame->Pad()->CurrentTab(), 4);
    EXPECT_GT(view.Model().rowCount(), 0);
    EXPECT_TRUE(ui.ui.messages.empty());

    // The refresh ends before its window goes. The window was given a bare pointer to the
    // document, so it is destroyed first, and the simulated servers stop last.
    view.ShutdownRefresh();
    doc->SetModifiedFlag(false);
    frame.reset();
    doc.reset();
    demo.Stop();
}

} // namespace
