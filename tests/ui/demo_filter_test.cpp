// The demo's servers through the filter bar: after a refresh every demo
// server shows the flag of its demo country, the coloured names are drawn
// from their stored bytes, and a filter narrows the list with its count in
// the status bar. TARVIK_SCREENSHOT_FILTERED=FILE saves the window (the
// README's picture; TARVIK_PALETTE=dark for the dark one).
#include "data/categories.h"
#include "data/clan_document.h"
#include "data/quake_text.h"
#include "demo/demo_session.h"
#include "query/country_lookup.h"
#include "recording_user_interface.h"
#include "refresh/refresh_runner.h"
#include "temp_settings.h"
#include "ui/app/command_wiring.h"
#include "ui/base/command_ids.h"
#include "ui/base/flag_icons.h"
#include "ui/base/theme.h"
#include "ui/frame/control_pad.h"
#include "ui/frame/main_window.h"
#include "ui/views/filter_bar.h"
#include "ui/views/main_list_view.h"
#include "ui/views/quake_name_delegate.h"
#include "ui/views/server_filter_proxy.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;
using namespace tarvik::ui;

TEST(DemoFilter, DemoServersShowFlagsColouredNamesAndFilter)
{
    TempSettings userSettings;
    ScopedUserInterface ui;
    ApplyPaletteChoice();
    DemoSession demo;
    ASSERT_TRUE(demo.Start(TARVIK_SIM)) << demo.Error();
    auto doc = std::make_unique<ClanDocument>();
    ASSERT_TRUE(doc->OnOpenDocument(demo.ClanFile())) << doc->LastError();
    auto frame = std::make_unique<MainWindow>(doc.get(), false);
    InstallDetailPanes(*frame, *doc);
    frame->resize(1280, 800);
    frame->show();
    QApplication::processEvents();
    MainListView& view = *frame->MainList();
    auto countries = std::make_shared<CountryLookup>();
    countries->SetFixed(demo.CountryOverrides());
    view.SetCountries(countries);

    frame->SetViewMode(IDS_QWORLD_SERVERS);
    const int all = view.Model().rowCount();
    ASSERT_GT(all, 10);
    QTest::mouseClick(frame->Pad()->Button(IDC_REFRESH), Qt::LeftButton);
    for (int waited = 0; waited < 30000 && (frame->Pad()->RefreshChecked() || view.Runner().Running()); waited += 20)
        QTest::qWait(20);
    ASSERT_FALSE(view.Runner().Running());
    QTest::qWait(100);

    // Every demo server has its demo country, and its flag where the
    // flags are installed.
    const bool flags = FlagIcons::Shared().Available();
    int coloured = 0;
    for (int r = 0; r < view.model()->rowCount(); ++r) {
        const QModelIndex location = view.model()->index(r, kLocationColumn);
        EXPECT_FALSE(location.data(Qt::ToolTipRole).toString().isEmpty()) << r;
        if (flags) {
            EXPECT_FALSE(location.data(Qt::DecorationRole).value<QIcon>().isNull()) << r;
        }
        const QByteArray bytes =
            view.model()->index(r, kServerNameColumn).data(QuakeNameDelegate::QuakeBytesRole).toByteArray();
        coloured += HasQuakeCharacters(std::string_view(bytes.constData(), std::size_t(bytes.size()))) ? 1 : 0;
    }
    EXPECT_GE(coloured, 3);

    ServerFilter filter;
    filter.hideNoAnswer = true;
    filter.hideFull = true;
    filter.mod = "qw";
    frame->Filters()->SetFilter(filter);
    const int shown = view.model()->rowCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, all);
    EXPECT_EQ(frame->Filters()->CountLabel()->text(), QStringLiteral("%1 of %2 servers shown").arg(shown).arg(all));
    for (int r = 0; r < shown; ++r)
        EXPECT_NE(view.model()->index(r, kServerNameColumn).data().toString(), QStringLiteral("TIMEOUT"));

    // A coloured row chosen, sorted by ping.
    view.header()->sectionClicked(kPingColumn);
    view.header()->sectionClicked(kPingColumn);
    for (int r = 0; r < shown; ++r)
        if (view.model()->index(r, kServerNameColumn).data().toString().contains(QStringLiteral("Midair"))) {
            view.SelectRow(r);
            break;
        }
    view.WidenColumnsToContents();
    QApplication::processEvents();
    if (const char* path = std::getenv("TARVIK_SCREENSHOT_FILTERED"))
        frame->grab().save(QString::fromLocal8Bit(path));

    view.ShutdownRefresh();
    doc->SetModifiedFlag(false);
    frame.reset();
    doc.reset();
    demo.Stop();
}
