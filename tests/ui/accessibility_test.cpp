// Every control of the window is reachable through the accessibility layer
// by its visible text: pad buttons, tabs, menu items, tree items, list
// headers and cells.
#include "shell_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <set>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

namespace {

// The names of every accessible object below iface.
void CollectNames(QAccessibleInterface* iface, std::set<std::string>& names, int depth = 0)
{
    if (!iface || depth > 12)
        return;
    const QString name = iface->text(QAccessible::Name);
    if (!name.isEmpty())
        names.insert(name.toStdString());
    for (int i = 0; i < iface->childCount(); ++i)
        CollectNames(iface->child(i), names, depth + 1);
}

} // namespace

TEST_F(ShellTest, ControlsAreNamedByTheirVisibleText)
{
    doc->AddMember(MakeMember("Ranger", "Captain"));
    frame->SetViewMode(0);
    QTest::qWait(50); // the rows are laid out when the window next draws
    QAccessible::setActive(true);
    std::set<std::string> names;
    CollectNames(QAccessible::queryAccessibleInterface(frame.get()), names);
    for (const char* expected : {"Options", "Messenger", "Add", "Delete", "Go", "Refresh", "Members", "War Records",
                                 "Freq Servers", "Web Links", "Server Lists", "Frequent Servers [0]", "QWorld Servers",
                                 "Quake NIC", "Rank", "Ranger", "Captain", "Tarvik", "Features"})
        EXPECT_TRUE(names.count(expected)) << expected;
}

TEST_F(ShellTest, MenuItemsAreNamedByTheirText)
{
    QAccessible::setActive(true);
    std::set<std::string> names;
    for (QAction* menu : frame->menuBar()->actions()) {
        if (!menu->menu())
            continue;
        CollectNames(QAccessible::queryAccessibleInterface(menu->menu()), names);
    }
    for (const char* expected :
         {"New", "Open...", "Refresh Entire View", "Search ...", "Daily News", "About Tarvik..."})
        EXPECT_TRUE(names.count(expected)) << expected;
}
