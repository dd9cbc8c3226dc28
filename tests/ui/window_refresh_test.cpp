// Refreshing a category in the window against simulated servers: rows are
// rewritten as answers arrive, the silent server shows TIMEOUT, a server
// whose row the workers leave alone still shows its fresh answer at the
// end, and switching category stops the refresh.
#include "shell_fixture.h"

#include "refresh/refresh_runner.h"
#include "simulator.h"

#include <QPushButton>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

sim::SimServerConfig Sim(sim::SimKind kind, const std::string& name, int delayMs)
{
    sim::SimServerConfig c;
    c.kind = kind;
    c.name = name;
    c.map = "dm4";
    c.maxPlayers = 8;
    c.delayMs = delayMs;
    return c;
}

class WindowRefreshTest : public ShellTest {
protected:
    void StartServers()
    {
        const std::vector<sim::SimServerConfig> servers{
            Sim(sim::SimKind::Quake, "Slow Quake", 40), Sim(sim::SimKind::QuakeWorld, "Slow World", 40),
            Sim(sim::SimKind::Quake, "Quick Quake", 0), Sim(sim::SimKind::Silent, "nobody", 0)};
        std::string error;
        ASSERT_TRUE(simulator.Start(servers, error)) << error;
        const auto ports = simulator.Ports();
        for (std::size_t i = 0; i < ports.size(); ++i) {
            ClanServer s;
            s.m_strName = "stored " + std::to_string(i);
            s.m_strAddress = "server" + std::to_string(i) + ".example";
            s.m_strIP = "127.0.0.1";
            s.m_strPort = std::to_string(ports[i]);
            doc->GetCategoryList(IDS_QUAKE_EUROPE).AddServer(s);
        }
    }
    bool WaitForToggleOff(int ms)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            if (!Pad().RefreshChecked() && !View().Runner().Running())
                return true;
            QTest::qWait(20);
        }
        return false;
    }
    int RowOfName(const std::string& name)
    {
        for (int r = 0; r < View().Model().rowCount(); ++r)
            if (View().Model().CellText(r, 0) == name)
                return r;
        return -1;
    }

    sim::Simulator simulator;
};

} // namespace

TEST_F(WindowRefreshTest, RefreshFillsTheCategoryWithLiveAnswers)
{
    StartServers();
    frame->SetViewMode(IDS_QUAKE_EUROPE);
    ASSERT_EQ(View().Model().rowCount(), 4);
    QTest::mouseClick(Pad().Button(IDC_REFRESH), Qt::LeftButton);
    EXPECT_TRUE(Pad().RefreshChecked());
    ASSERT_TRUE(WaitForToggleOff(15000));
    QTest::qWait(100); // the last rows of a finished refresh follow its end

    EXPECT_EQ(View().Model().rowCount(), 4);
    const int slow = RowOfName("Slow Quake");
    ASSERT_GE(slow, 0);
    EXPECT_EQ(View().Model().CellText(slow, 6), "dm4");
    EXPECT_EQ(View().Model().RowPicture(slow), 2);
    EXPECT_GE(RowOfName("Slow World"), 0);
    // The quick server (picture 0) was not rewritten by the workers, but its
    // fresh answer is shown once the refresh ended.
    EXPECT_GE(RowOfName("Quick Quake"), 0);
    const int silent = RowOfName("TIMEOUT");
    ASSERT_GE(silent, 0);
    EXPECT_EQ(View().Model().CellText(silent, 2), "9999ms");
    EXPECT_EQ(View().Model().RowPicture(silent), 1);
    // The stored silent entry keeps what it had.
    EXPECT_EQ(doc->GetCategoryList(IDS_QUAKE_EUROPE).GetServer(3).m_strName, "stored 3");
    EXPECT_EQ(Pad().StatusText(), "");
}

TEST_F(WindowRefreshTest, SwitchingCategoryStopsTheRefresh)
{
    StartServers();
    frame->SetViewMode(IDS_QUAKE_EUROPE);
    QTest::mouseClick(Pad().Button(IDC_REFRESH), Qt::LeftButton);
    frame->SetViewMode(IDS_QW_LIMBO);
    ASSERT_TRUE(WaitForToggleOff(10000));
    EXPECT_EQ(View().Runner().LastExitCode(), 1);
    // Nothing of the stopped refresh lands in the new category's list.
    EXPECT_EQ(View().Model().rowCount(), 0);
}
