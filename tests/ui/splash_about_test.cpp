// The splash goes at the first key press, which it swallows, or after
// 750 ms; releasing the left button anywhere on the About box closes it.
#include "shell_fixture.h"

#include "ui/app/about_dialog.h"
#include "ui/app/splash_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

TEST_F(ShellTest, SplashSwallowsTheFirstKeyAndGoes)
{
    SplashWindow::EnableSplash(true);
    QLineEdit* edit = Pad().GameChooser()->lineEdit();
    edit->setFocus();
    SplashWindow::ShowSplash(frame.get());
    ASSERT_NE(SplashWindow::Current(), nullptr);
    EXPECT_EQ(SplashWindow::Current()->size(), QSize(400, 100));
    QTest::keyClick(edit, Qt::Key_X);
    QTest::qWait(20);
    EXPECT_EQ(SplashWindow::Current(), nullptr);
    EXPECT_EQ(edit->text(), ""); // the press only took the splash away
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), "x");
}

TEST_F(ShellTest, SplashGoesByItselfAfterItsTime)
{
    SplashWindow::EnableSplash(true);
    SplashWindow::ShowSplash(frame.get());
    ASSERT_NE(SplashWindow::Current(), nullptr);
    for (int i = 0; i < 100 && SplashWindow::Current(); ++i)
        QTest::qWait(20);
    EXPECT_EQ(SplashWindow::Current(), nullptr);
    // A disabled splash is never shown.
    SplashWindow::EnableSplash(false);
    SplashWindow::ShowSplash(frame.get());
    EXPECT_EQ(SplashWindow::Current(), nullptr);
}

TEST(AboutBox, ReleasingTheLeftButtonAnywhereClosesIt)
{
    AboutDialog about;
    EXPECT_EQ(about.windowTitle(), "About Tarvik");
    about.show();
    QTest::mouseRelease(&about, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(about.isVisible());
    QTest::mouseRelease(&about, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}
