// The window's commands reach their dialogs and jobs: keys and buttons open
// the options sheet and the Command Center, Add on the server tab puts the
// selected server among the frequent servers without a dialog, Property on
// a member opens its dialog, and a greyed command opens nothing.
#include "shell_fixture.h"

#include "simulator.h"
#include "ui/app/command_wiring.h"
#include "ui/base/command_ids.h"
#include "ui/dialogs/list_download_job.h"

#include <QAction>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

class CommandWiringTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wiring = std::make_unique<CommandWiring>(*frame, *doc);
    }
    void TearDown() override
    {
        wiring.reset();
        ShellTest::TearDown();
    }
    // Runs command and returns the title of the modal dialog it opened (and
    // closes it with Escape), or "" when none opened within a second.
    std::string DialogOf(const std::function<void()>& command)
    {
        std::string title;
        bool seen = false;
        std::function<void(int)> poll = [&](int left) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                title = modal->windowTitle().toStdString();
                seen = true;
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            if (left > 0)
                QTimer::singleShot(20, [&poll, left] { poll(left - 1); });
        };
        QTimer::singleShot(20, [&poll] { poll(50); });
        command();
        for (int i = 0; i < 60 && !seen; ++i)
            QTest::qWait(20);
        return title;
    }

    std::unique_ptr<CommandWiring> wiring;
};

} // namespace

TEST_F(CommandWiringTest, KeysAndButtonsOpenTheirDialogs)
{
    EXPECT_EQ(DialogOf([&] { frame->RunCommand(ID_OPTIONS); }), "Vuzu Zedide Options");
    EXPECT_EQ(DialogOf([&] { QTest::mouseClick(Pad().Button(IDC_MESSENGER), Qt::LeftButton); }), "Command Center");
    EXPECT_EQ(DialogOf([&] { frame->RunCommand(ID_APP_ABOUT); }), "About Tarvik");
    // The Options sheet cancelled with Escape changes nothing.
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(CommandWiringTest, AddOnTheServerTabTakesTheSelectedServerWithoutADialog)
{
    doc->GetCategoryList(IDS_QW_LIMBO).AddServer(MakeServer("qw", "10.0.0.1", "27500"));
    frame->SetViewMode(IDS_QW_LIMBO);
    ASSERT_EQ(Pad().CurrentTab(), 4);
    View().SelectRow(0);
    EXPECT_EQ(DialogOf([&] { frame->RunCommand(ID_EDIT_ADD); }), "");
    ASSERT_EQ(doc->GetCategoryList(ID_FREQUENT).GetServerCount(), 1);
    EXPECT_EQ(doc->GetCategoryList(ID_FREQUENT).GetServer(0).m_strIP, "10.0.0.1");
    EXPECT_EQ(frame->Tree()->IndexOfMode(ID_FREQUENT).data().toString(), "Frequent Servers [1]");
}

TEST_F(CommandWiringTest, PropertyOpensTheSelectedRecordsDialog)
{
    doc->AddMember(MakeMember("Ranger"));
    frame->SetViewMode(0);
    View().SelectRow(0);
    frame->SetActivePane(frame->MainList());
    const std::string title = DialogOf([&] { frame->RunCommand(ID_PROPERTY); });
    EXPECT_FALSE(title.empty());
    // Greyed while the tree is the active pane: nothing opens.
    frame->SetActivePane(frame->Tree());
    EXPECT_EQ(DialogOf([&] { frame->RunCommand(ID_PROPERTY); }), "");
}

TEST_F(CommandWiringTest, AQuakeWorldDownloadFromAMasterRecountsTheTree)
{
    sim::SimServerConfig master;
    master.kind = sim::SimKind::QuakeWorldMaster;
    master.listOwn = false;
    master.list = {"127.0.0.4:27500", "127.0.0.5:27501"};
    sim::Simulator simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start({master}, error)) << error;
    SettingsStore::WriteString("Internet", "QuakeWorldListSource", "masters");
    SettingsStore::WriteString("Internet", "QuakeWorldMasters", "127.0.0.1:" + std::to_string(simulator.Ports().at(0)));
    SettingsStore::WriteInt("Internet", "MasterTimeout", 500);

    frame->RunCommand(ID_GET_QUAKEWORLD_LIST);
    for (int i = 0; i < 500 && (doc->m_bFetching != 0 || wiring->Downloads().Running()); ++i)
        QTest::qWait(20);
    QTest::qWait(50);
    EXPECT_EQ(doc->GetCategoryList(IDS_QW_LIMBO).GetServerCount(), 2);
    EXPECT_EQ(frame->Tree()->IndexOfMode(IDS_QW_LIMBO).data().toString(), "Limbo [2]");
    EXPECT_TRUE(frame->Action(ID_GET_QUAKEWORLD_LIST)->isEnabled());
}
