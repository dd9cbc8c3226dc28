// Sorting the lists: one direction flag for every column, the first click
// descending, numbers by value, texts by bytes, rows without a cell last in
// descending order; workers' row keys survive a sort.
#include "ui/views/record_list_view.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik::ui;

namespace {

// Checks how a RecordListView sorts its rows, finds them by key, selects them and accepts columns.
// The sorting tests fill a small table, emit the header's click signal and read column 0 back to
// see the order. The sort direction outlives a click, so the clicks within a test depend on their
// order and each test builds its own table.
struct Fixture {
    RecordListView view;
    Fixture()
    {
        view.AppendColumn("Name");
        view.AppendColumn("Ping    ", Qt::AlignLeft, SortAs::Number);
        view.AppendColumn("Players", Qt::AlignLeft, SortAs::Number);
        Add("beta", "9ms", "10/16");
        Add("Alpha", "10ms", "2/16");
        Add("gamma", "2s", "");
        Add("delta", "", "");
    }
    void Add(const std::string& name, const std::string& ping, const std::string& players)
    {
        const int row = view.Model().InsertRow(view.Model().rowCount(), name);
        // An empty text leaves the cell out instead of storing "". The sort tests need such gaps:
        // gamma has no player count, delta has neither number.
        if (!ping.empty())
            view.Model().SetCellText(row, 1, ping);
        if (!players.empty())
            view.Model().SetCellText(row, 2, players);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int r = 0; r < view.Model().rowCount(); ++r)
            names.push_back(view.Model().CellText(r, 0));
        return names;
    }
    void Click(int column) { view.header()->sectionClicked(column); }
};

} // namespace

TEST(ListSort, FirstClickDescendsAndEveryClickFlipsTheSharedFlag)
{
    Fixture f;
    f.Click(0);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"gamma", "delta", "beta", "Alpha"})); // bytes: 'A' < 'b'
    f.Click(0);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Alpha", "beta", "delta", "gamma"}));
    // The flag is shared: a click on another column continues from it.
    f.Click(1);
    // Third click on one flag: descending, ascending, descending again, although this column was
    // never clicked before.
    EXPECT_FALSE(f.view.Model().SortAscending());
}

TEST(ListSort, NumberColumnsSortByValueAndRowsWithoutACellGoLast)
{
    Fixture f;
    f.Click(1); // descending
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"gamma", "Alpha", "beta", "delta"})); // 2s > 10ms > 9ms > none
    f.Click(1); // ascending
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"delta", "beta", "Alpha", "gamma"}));
    // By value 10/16 beats 2/16; as text "2" would come first. Gamma and delta both lack the cell,
    // so only the first two places are checked.
    f.Click(2); // descending by the player count before the "/"
    EXPECT_EQ(f.Names()[0], "beta");
    EXPECT_EQ(f.Names()[1], "Alpha");
}

TEST(ListSort, LeadingNumbers)
{
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // Units are brought to milliseconds: "12s" is 12 * 1000, "3m" is 3 * 60000. A text without a
    // leading number gives no value, not 0.
    for (const auto& c : std::vector<Case>{{"10ms", 10},
                                           {"9ms", 9},
                                           {"12s", 12000},
                                           {"3m", 180000},
                                           {"3/16", 3},
                                           {"-4", -4},
                                           {"TIMEOUT", std::nullopt},
                                           {"", std::nullopt}})
        EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST(ListSort, RowKeysFollowTheirRowsThroughASort)
{
    Fixture f;
    f.Click(0);
    // The descending sort moved beta from row 0 to row 2; its key is still 0.
    const int row = f.view.Model().RowOfKey(0); // "beta" was inserted first
    EXPECT_EQ(f.view.Model().CellText(row, 0), "beta");
}

TEST(ListSort, SelectionHelpers)
{
    Fixture f;
    EXPECT_EQ(f.view.FirstSelectedRow(), -1);
    EXPECT_TRUE(f.view.SelectRow(2));
    EXPECT_TRUE(f.view.SelectRow(0));
    // Four rows make 3 the last valid index. The refused call leaves the selection as it was, and
    // the rows are reported in ascending order although 2 was selected first.
    EXPECT_FALSE(f.view.SelectRow(4));
    EXPECT_EQ(f.view.SelectedRows(), (std::vector<int>{0, 2}));
    f.view.DeselectRow(0);
    EXPECT_EQ(f.view.FirstSelectedRow(), 2);
    f.view.SelectAllRows();
    EXPECT_EQ(f.view.SelectedRows().size(), 4u);
}

TEST(ListSort, AppendColumnRefusesAnEmptyHeader)
{
    RecordListView view;
    EXPECT_EQ(view.AppendColumn(""), -1);
    EXPECT_EQ(view.Model().columnCount(), 0);
    // The refused header used up no index, so this column is number 0.
    EXPECT_EQ(view.AppendColumn("Num", Qt::AlignLeft, SortAs::Text, 200), 0);
    EXPECT_EQ(view.columnWidth(0), 200);
}
