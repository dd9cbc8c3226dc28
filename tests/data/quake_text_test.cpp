// The game's character set made readable: every byte one character, the
// colour runs a delegate draws, and the names the older formatting shows.

#include "data/quake_text.h"
#include "query/result_format.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using C = QuakeColour;

// One row of the table: raw bytes, the text they show and the colour runs over that text. A run is
// start, length and colour. Positions count equally in bytes and in readable characters, because
// each byte yields one character.
struct TextCase {
    const char* label;
    std::string bytes;
    std::string readable;
    std::vector<ColourRun> runs;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Failures then show the label and not a dump of the object.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.label;
}

class ReadableName : public testing::TestWithParam<TextCase> { };

TEST_P(ReadableName, TextAndColourRuns)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(ReadableText(c.bytes), c.readable);
    // The expected text is plain ASCII without zero bytes, so neither c_str() nor the Latin-1
    // conversion can alter it.
    EXPECT_EQ(ReadableQString(c.bytes), QString::fromLatin1(c.readable.c_str()));
    EXPECT_EQ(ColourRuns(c.bytes), c.runs);
}

// Some literals are split because a hex escape swallows every hex digit after it: "\x11" directly
// followed by "Ace" would run on into the A. The lowest-byte case passes its length, 3, since a
// plain literal would end at the zero. Tests are named by index because the labels hold spaces and
// hyphens, which googletest does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ReadableName,
    testing::Values(
        TextCase{"empty", "", "", {}}, TextCase{"plain", "Slipgate", "Slipgate", {{0, 8, C::Plain}}},
        TextCase{"gold clan brackets",
                 "\x10TK\x11"
                 "Ace",
                 "[TK]Ace",
                 {{0, 1, C::Gold}, {1, 2, C::Plain}, {3, 1, C::Gold}, {4, 3, C::Plain}}},
        TextCase{
            "gold brackets of the high half", "\x90x\x91", "[x]", {{0, 1, C::Gold}, {1, 1, C::Plain}, {2, 1, C::Gold}}},
        TextCase{"low gold digits 18-27", "\x12\x13\x1b", "019", {{0, 3, C::Gold}}},
        TextCase{
            "high gold digits 146-155", "\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b", "0123456789", {{0, 10, C::Gold}}},
        TextCase{"brown letters and space", "\xc1\xe2\xa0", "Ab ", {{0, 3, C::Brown}}},
        TextCase{"brown then plain",
                 "\xd2\xe1\xe9\xec"
                 "z",
                 "Railz",
                 {{0, 4, C::Brown}, {4, 1, C::Plain}}},
        TextCase{"dots", "\x05\x0e\x0f\x1c", "....", {{0, 4, C::Plain}}},
        TextCase{"bar ends of the low half", "\x1d\x1e\x1e\x1f", "<==>", {{0, 4, C::Plain}}},
        TextCase{"brown separator bar 128-130", "\x80\x81\x82", "(=)", {{0, 3, C::Brown}}},
        TextCase{"brown bar ends 157-159", "\x9d\x9e\x9f", "<=>", {{0, 3, C::Brown}}},
        TextCase{"boxes", "\x01\x04\x0b\x83", "####", {{0, 3, C::Plain}, {3, 1, C::Brown}}},
        TextCase{"line ends keep their bracket",
                 "a\nb\x0c"
                 "c\r",
                 "a]b]c]",
                 {{0, 6, C::Plain}}},
        TextCase{"tab is a gap", "a\tb", "a b", {{0, 3, C::Plain}}},
        TextCase{"lowest byte", std::string("z\0z", 3), "z.z", {{0, 3, C::Plain}}},
        TextCase{"127 and 255 are the left arrow", "\x7f\xff", "<<", {{0, 1, C::Plain}, {1, 1, C::Brown}}},
        TextCase{"126 and 254", "~\xfe", "~~", {{0, 1, C::Plain}, {1, 1, C::Brown}}},
        TextCase{"first and last of the high half", "\x80\xff", "(<", {{0, 2, C::Brown}}},
        TextCase{"Latin-1 reads as the game shows it", "Caf\xe9", "Cafi", {{0, 3, C::Plain}, {3, 1, C::Brown}}}),
    [](const testing::TestParamInfo<TextCase>& info) { return "case" + std::to_string(info.index); });

TEST(QuakeCharTable, EveryByteHasOnePrintableCharacterAndItsClass)
{
    std::string all;
    // The counter is an int so that it can reach 256; an unsigned char would wrap to 0 after 255
    // and loop for ever.
    for (int b = 0; b < 256; ++b) {
        const QuakeChar& q = QuakeCharOf(static_cast<unsigned char>(b));
        EXPECT_GE(q.readable, 32) << b;
        EXPECT_LE(q.readable, 126) << b;
        const int low = b & 0x7f;
        // Gold is decided before brown because it occurs in both halves: 146 & 0x7f is 18, hence
        // gold although 146 is over 127. 225 folds to 97, outside 16 to 27, and is brown.
        const C expected = low >= 16 && low <= 27 ? C::Gold : b >= 128 ? C::Brown : C::Plain;
        EXPECT_EQ(q.colour, expected) << b;
        // Codes 32 to 126 show as themselves in either half, so 225 reads as 'a' just like 97. The
        // others have no such rule and are only held to the printable range here.
        if (low >= 32 && low <= 126) {
            EXPECT_EQ(q.readable, char(low)) << b;
        }
        all += char(b);
    }
    // Nothing dropped: one character per byte, and the runs cover the text.
    EXPECT_EQ(ReadableText(all).size(), 256u);
    // Holds the position where the next run has to begin. Equal starts rule out gaps and overlaps,
    // positive lengths rule out empty runs, and the final 256 proves that the last run reaches the
    // end.
    int next = 0;
    for (const auto& r : ColourRuns(all)) {
        EXPECT_EQ(r.start, next);
        EXPECT_GT(r.length, 0);
        next += r.length;
    }
    EXPECT_EQ(next, 256);
}

TEST(QuakeCharTable, PlayerNamesKeepTheirFormattingAndLimit)
{
    // The player-name formatting is the same table, cut at 255 characters.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // 256 bytes go in and the last is cut. The next line covers the boundary, where exactly 255
    // characters stay whole.
    EXPECT_EQ(PlayerNameText(all), ReadableText(all.substr(0, 255)));
    EXPECT_EQ(PlayerNameText(std::string(255, 'a')).size(), 255u);
    // A name that is absent altogether shows as a question mark.
    EXPECT_EQ(PlayerNameText(std::optional<std::string>()), "?");
    // '~' is 126, the last code that still counts as ordinary text; 127, tested below, already
    // counts as a game character.
    EXPECT_FALSE(HasQuakeCharacters("Plain ~ name"));
    EXPECT_TRUE(HasQuakeCharacters("\x92"));
    EXPECT_TRUE(HasQuakeCharacters("a\x7f"));
}

} // namespace
} // namespace tarvik
