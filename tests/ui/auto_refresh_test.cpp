// Auto-refresh: off by default, starts only when nothing else runs and no
// dialog is open, and counts the interval from the end of a refresh.

#include "temp_settings.h"
#include "ui/app/auto_refresh.h"

#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tarvik::ui {
namespace {

// Out-of-range intervals come back as the nearest bound: 5 seconds as 30, 100000 as 3600.
TEST(AutoRefresh, OffByDefaultAndIntervalKeptInBounds)
{
    test::TempSettings settings;
    EXPECT_FALSE(AutoRefreshSettings::Load().enabled);
    EXPECT_EQ(AutoRefreshSettings::Load().seconds, 120);
    AutoRefreshSettings{true, 5}.Store();
    EXPECT_TRUE(AutoRefreshSettings::Load().enabled);
    EXPECT_EQ(AutoRefreshSettings::Load().seconds, 30);
    AutoRefreshSettings{true, 100000}.Store();
    EXPECT_EQ(AutoRefreshSettings::Load().seconds, 3600);

    AutoRefreshSettings{false, 60}.Store();
    int starts = 0;
    AutoRefresh off({[] { return false; }, [&] { ++starts; }});
    // The wait of 100 ms below spans five such intervals, so an armed timer would have shown
    // itself.
    off.SetIntervalForTesting(20);
    off.Reload();
    EXPECT_FALSE(off.Armed());
    QTest::qWait(100);
    EXPECT_EQ(starts, 0);
}

TEST(AutoRefresh, WaitsForBusyJobsAndOpenDialogs)
{
    test::TempSettings settings;
    AutoRefreshSettings{true, 30}.Store();
    bool busy = true;
    int starts = 0;
    bool dialog = false;
    // The callbacks read the locals by reference, so the test changes the conditions while the
    // timer runs.
    AutoRefresh timer({[&] { return busy; }, [&] { ++starts; }, [&] { return dialog; }});
    timer.SetIntervalForTesting(30);
    timer.Reload();
    QTest::qWait(150);
    EXPECT_EQ(starts, 0) << "never while another job runs";

    busy = false;
    dialog = true;
    QTest::qWait(150);
    EXPECT_EQ(starts, 0) << "never while a dialog is open";
    dialog = false;
    // No Reload in between: having been held back, the timer must try again by itself.
    QTRY_COMPARE_WITH_TIMEOUT(starts, 1, 2000);

    // Counted from the end of the refresh.
    busy = true;
    timer.SetIntervalForTesting(300);
    // Restarts the count with the new 300 ms. More than 200 ms must be left now, and after 100 ms
    // there is still just the one start.
    timer.RefreshEnded();
    busy = false;
    EXPECT_GT(timer.RemainingMs(), 200);
    QTest::qWait(100);
    EXPECT_EQ(starts, 1);
    QTRY_COMPARE_WITH_TIMEOUT(starts, 2, 2000);
}

TEST(AutoRefresh, AnOpenModalDialogCountsAsOpenByDefault)
{
    test::TempSettings settings;
    AutoRefreshSettings{true, 30}.Store();
    int starts = 0;
    // The third callback is left out, so the built-in dialog check is what gets tested.
    AutoRefresh timer({[] { return false; }, [&] { ++starts; }});
    timer.SetIntervalForTesting(20);
    timer.Reload();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tarvik"), QStringLiteral("open"));
    box.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, unlike exec(), so the test itself can wait and later hide the box.
    box.show();
    QTest::qWait(150);
    EXPECT_EQ(starts, 0);
    box.hide();
    QTRY_COMPARE_WITH_TIMEOUT(starts, 1, 2000);
}

} // namespace
} // namespace tarvik::ui
