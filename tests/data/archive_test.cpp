/*
 * Pins down the bytes that Archive writes for integers, words, strings and string lists, and
 * checks that they read back. The tests write into an empty archive, compare its bytes as hex
 * text, then open a second archive on the same bytes. The last test gives input that is cut short
 * or claims more than it holds, which must end in ArchiveException.
 */
#include "platform/archive.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Shows at most max bytes, so with the default a comparison does not see differences after the
// sixteenth.
std::string Hex(const std::string& bytes, std::size_t max = 16)
{
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
        // Unsigned, because a negative char would shift to a negative index into the digits.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (i)
            out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

struct PrefixCase {
    std::size_t length;
    const char* prefix; // hex of the bytes before the text
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter instead of
// its raw bytes.
void PrintTo(const PrefixCase& c, std::ostream* os)
{
    *os << "length " << c.length;
}

class TextPrefix : public ::testing::TestWithParam<PrefixCase> { };

TEST_P(TextPrefix, StoresLengthPrefixAndReadsBack)
{
    const auto& c = GetParam();
    const std::string text(c.length, 'x');
    Archive out;
    out.WriteString(text);
    const std::string prefix = std::string(c.prefix);
    // Each byte takes two digits and all but the last a space, so n bytes give 3n - 1 characters:
    // "FF FF 00" has 8, and (8 + 1) / 3 = 3.
    const std::size_t prefixBytes = (prefix.size() + 1) / 3;
    EXPECT_EQ(Hex(out.Bytes(), prefixBytes), prefix);
    EXPECT_EQ(out.Bytes().size(), prefixBytes + c.length);

    Archive in(out.Bytes());
    EXPECT_EQ(in.ReadString(), text);
    EXPECT_TRUE(in.AtEnd());
}

// The lengths lie on both sides of each change of form: one byte up to 254, FF and a 16-bit length
// up to 0xFFFD, then three FF bytes and a 32-bit length. 70000 is 0x11170, stored low byte first
// as 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(Lengths, TextPrefix,
                         ::testing::Values(PrefixCase{0, "00"}, PrefixCase{7, "07"}, PrefixCase{254, "FE"},
                                           PrefixCase{255, "FF FF 00"}, PrefixCase{0xFFFD, "FF FD FF"},
                                           PrefixCase{0xFFFE, "FF FF FF FE FF 00 00"},
                                           PrefixCase{70000, "FF FF FF 70 11 01 00"}));

TEST(Archive, IntegersAreLittleEndianTwosComplement)
{
    Archive out;
    out.WriteInt(1);
    out.WriteInt(-2);
    out.WriteWord(0x1234);
    EXPECT_EQ(Hex(out.Bytes()), "01 00 00 00 FE FF FF FF 34 12");
    Archive in(out.Bytes());
    EXPECT_EQ(in.ReadInt(), 1);
    EXPECT_EQ(in.ReadInt(), -2);
    EXPECT_EQ(in.ReadWord(), 0x1234);
}

TEST(Archive, StringListHasWordCount)
{
    Archive out;
    out.WriteStringList({});
    out.WriteStringList({"a", "bc"});
    // The empty list is just its count, 00 00. The second has the count 02 00, then 01 61 for "a"
    // and 02 62 63 for "bc".
    EXPECT_EQ(Hex(out.Bytes()), "00 00 02 00 01 61 02 62 63");
    Archive in(out.Bytes());
    EXPECT_TRUE(in.ReadStringList().empty());
    EXPECT_EQ(in.ReadStringList(), (std::vector<std::string>{"a", "bc"}));
}

TEST(Archive, ShortOrLyingInputThrows)
{
    const std::vector<std::string> bad = {
        std::string("\x01\x00\x00", 3), // int cut short
        std::string("\x05"
                    "abc",
                    4), // text longer than the bytes left
        std::string("\xFF\x10", 2), // 16-bit length cut short
        std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7), // 32-bit length of 2 GiB
    };
    for (const auto& bytes : bad) {
        Archive in(bytes);
        // The size picks the reader: the cut integer is the only input of three bytes. The casts
        // to void give both branches one type.
        EXPECT_THROW(bytes.size() == 3 ? (void)in.ReadInt() : (void)in.ReadString(), ArchiveException) << Hex(bytes);
    }
    // A string-list count far beyond the bytes left is refused before any allocation.
    Archive list(std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6));
    EXPECT_THROW(list.ReadStringList(), ArchiveException);
    // So is a record count.
    Archive count(std::string("\x00\x00\x00\x40", 4));
    EXPECT_THROW(count.ReadCount(9), ArchiveException);
    // Four FF bytes read as -1, which must be refused and not turned into a huge unsigned count.
    Archive negative(std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_THROW(negative.ReadCount(9), ArchiveException);
}

} // namespace
