// List colours under light and dark palettes, the run-time switch between
// them, the pictures' high-density forms and the help command.
#include "shell_fixture.h"
#include "ui/base/artwork.h"
#include "ui/base/command_ids.h"
#include "ui/base/theme.h"
#include "ui/dialogs/help_window.h"
#include "ui/views/record_list_view.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::ui;

namespace {

TEST(Contrast, KnownRatios)
{
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(90, 90, 90), QColor(90, 90, 90)), 1.0, 1e-9);
    // #767676 on white is the usual example of just passing 4.5:1.
    EXPECT_NEAR(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

QPalette LightPalette()
{
    return QApplication::style()->standardPalette();
}

// A palette whose text colour would not read on the list background: the
// chosen text must not be the palette's then.
QPalette PoorTextPalette(bool dark)
{
    QPalette p = dark ? DarkPalette() : LightPalette();
    p.setColor(QPalette::Text, dark ? QColor(60, 50, 90) : QColor(200, 190, 240));
    return p;
}

struct PaletteCase {
    const char* name;
    QPalette (*palette)();
    bool dark;
};

class ListColourCase : public ::testing::TestWithParam<PaletteCase> { };

TEST_P(ListColourCase, BackgroundFollowsPaletteAndTextReads)
{
    const QPalette palette = GetParam().palette();
    EXPECT_EQ(IsDarkPalette(palette), GetParam().dark);
    const ListColours colours = ListColoursFor(palette);
    const double contrast = ContrastRatio(colours.text, colours.background);
    RecordProperty("contrast", QString::number(contrast, 'f', 2).toStdString());
    std::printf("%s: background %s, text %s, contrast %.2f:1\n", GetParam().name, qPrintable(colours.background.name()),
                qPrintable(colours.text.name()), contrast);
    EXPECT_GE(contrast, 4.5);
    if (GetParam().dark) {
        EXPECT_LT(RelativeLuminance(colours.background), 0.05);
    } else {
        EXPECT_EQ(colours.background, QColor(215, 200, 250));
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, ListColourCase,
                         ::testing::Values(PaletteCase{"light", [] { return LightPalette(); }, false},
                                           PaletteCase{"dark", [] { return DarkPalette(); }, true},
                                           PaletteCase{"lightPoorText", [] { return PoorTextPalette(false); }, false},
                                           PaletteCase{"darkPoorText", [] { return PoorTextPalette(true); }, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Puts back the application's palette after a test changed it.
struct AppPaletteGuard {
    QPalette saved = QApplication::palette();
    ~AppPaletteGuard() { QApplication::setPalette(saved); }
};

// Lets a palette change reach every widget: the views' colours are set once
// the change has settled, a round of the event loop later.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

TEST(ListColours, ViewsFollowAPaletteChangeAtRunTime)
{
    AppPaletteGuard guard;
    QWidget parent;
    RecordListView list(&parent);
    RecordListView own; // a view without a parent follows the application
    parent.show();
    own.show();
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? DarkPalette() : LightPalette());
        Settle();
        for (const RecordListView* view : {&list, &own}) {
            const QPalette p = view->palette();
            EXPECT_EQ(p.color(QPalette::Base), ListColoursFor(QApplication::palette()).background);
            EXPECT_EQ(IsDarkPalette(p), dark);
            EXPECT_GE(ContrastRatio(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5);
            EXPECT_GE(
                ContrastRatio(p.color(QPalette::Inactive, QPalette::Text), p.color(QPalette::Inactive, QPalette::Base)),
                4.5);
        }
    }
    // A palette set on the parent alone reaches the list too.
    QApplication::setPalette(LightPalette());
    parent.setPalette(DarkPalette());
    Settle();
    EXPECT_EQ(list.palette().color(QPalette::Base), ListColoursFor(DarkPalette()).background);
    EXPECT_EQ(own.palette().color(QPalette::Base), QColor(215, 200, 250));
}

TEST(ListColours, PaletteChoiceFromTheEnvironment)
{
    AppPaletteGuard guard;
    QStyle* before = QApplication::style();
    const QString styleName = before->name();
    {
        test::ScopedEnv none("TARVIK_PALETTE", "");
        EXPECT_FALSE(ApplyPaletteChoice());
        test::ScopedEnv odd("TARVIK_PALETTE", "purple");
        EXPECT_FALSE(ApplyPaletteChoice());
    }
    test::ScopedEnv dark("TARVIK_PALETTE", "Dark");
    ASSERT_TRUE(ApplyPaletteChoice());
    EXPECT_TRUE(IsDarkPalette(QApplication::palette()));
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    QApplication::setStyle(styleName);
}

TEST(Artwork, PicturesHaveHighDensityForms)
{
    std::vector<QIcon> icons = RowPictures();
    for (int i = 0; i < 8; ++i)
        icons.push_back(TreePicture(i));
    for (const QIcon& icon : icons) {
        const QList<QSize> sizes = icon.availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16)));
        EXPECT_TRUE(sizes.contains(QSize(32, 32)));
        // What a list at 200% asks for is drawn at that size, not blown up.
        const QPixmap pm = icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(pm.size(), QSize(32, 32));
    }
    EXPECT_EQ(PadPixmap().deviceIndependentSize(), QSizeF(120, 42));
    EXPECT_EQ(SplashPixmap().deviceIndependentSize(), QSizeF(400, 100));
}

// A program folder with an HTML page and markdown in help/.
struct HelpFolder {
    QTemporaryDir dir;
    HelpFolder(bool html)
    {
        QDir(dir.path()).mkpath("help");
        if (html)
            Write("help/README.html", "<html><body>page</body></html>");
    }
    void Write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST(Help, BrowserGetsThePageOrTheWindowShowsTheHelp)
{
    HelpFolder withPage(true);
    QList<QUrl> opened;
    // A browser opens the page: no window.
    EXPECT_EQ(ShowHelp(nullptr, withPage.dir.path(),
                       [&](const QUrl& u) {
                           opened << u;
                           return true;
                       }),
              nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(withPage.dir.filePath("help/README.html")));

    // No browser: the program's own window, with the built-in help.
    HelpWindow* window = ShowHelp(nullptr, withPage.dir.path(), [](const QUrl&) { return false; });
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QString text = window->Browser()->toPlainText();
    EXPECT_TRUE(text.contains("Files and settings")) << qPrintable(text.left(200));
    EXPECT_FALSE(text.contains("Hostile input")); // a developer's section
    // A second call brings the same window forward.
    EXPECT_EQ(ShowHelp(nullptr, withPage.dir.path(), [](const QUrl&) { return false; }), window);
    delete window;

    // No page at all: the window, never the browser; an installed markdown
    // file wins over the built-in copy.
    HelpFolder bare(false);
    bare.Write("help/README.md", "# Installed help\n\nText.\n");
    opened.clear();
    window = ShowHelp(nullptr, bare.dir.path(), [&](const QUrl& u) {
        opened << u;
        return true;
    });
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(window->Browser()->toPlainText().startsWith("Installed help"));
    delete window;
}

class HelpCommand : public test::ShellTest { };

TEST_F(HelpCommand, F1IsTheHelpMenuItem)
{
    QAction* action = frame->Action(ID_HELP);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Tarvik &Help");
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_F1));
}

} // namespace
