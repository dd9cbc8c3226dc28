#include "data/quake_text.h"

namespace tarvik {

namespace {

// The glyphs of codes 0-31 in the game's font as the nearest ASCII: boxes
// '#', dots '.', the bar pieces '<' '=' '>', gold brackets and digits. 10, 12
// and 13 stay ']' as player names have always shown them; 9 is a gap.
constexpr char kLowGlyphs[33] = ".####.### ]#]].."
                                "[]0123456789.<=>";

// The high half's first codes: 128-130 are the brown separator bar.
constexpr char kHighGlyphs[33] = "(=)##.### ]#]].."
                                 "[]0123456789.<=>";

std::array<QuakeChar, 256> BuildTable()
{
    std::array<QuakeChar, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const bool high = b >= 128;
        const int low = b & 0x7f;
        char c;
        if (low < 32)
            c = high ? kHighGlyphs[low] : kLowGlyphs[low];
        else if (low == 127)
            c = '<'; // the game's left arrow
        else
            c = static_cast<char>(low);
        QuakeColour colour = high ? QuakeColour::Brown : QuakeColour::Plain;
        if (low >= 16 && low <= 27)
            colour = QuakeColour::Gold;
        table[b] = {c, colour};
    }
    return table;
}

} // namespace

const std::array<QuakeChar, 256>& QuakeCharTable()
{
    static const std::array<QuakeChar, 256> table = BuildTable();
    return table;
}

std::string ReadableText(std::string_view bytes)
{
    const auto& table = QuakeCharTable();
    std::string out(bytes.size(), ' ');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = table[static_cast<unsigned char>(bytes[i])].readable;
    return out;
}

QString ReadableQString(std::string_view bytes)
{
    const std::string text = ReadableText(bytes);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::vector<ColourRun> ColourRuns(std::string_view bytes)
{
    const auto& table = QuakeCharTable();
    std::vector<ColourRun> runs;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const QuakeColour colour = table[static_cast<unsigned char>(bytes[i])].colour;
        if (!runs.empty() && runs.back().colour == colour)
            ++runs.back().length;
        else
            runs.push_back({static_cast<int>(i), 1, colour});
    }
    return runs;
}

bool HasQuakeCharacters(std::string_view bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b > 126)
            return true;
    }
    return false;
}

} // namespace tarvik
