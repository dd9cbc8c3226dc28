#pragma once
// Quake's own 256-character set made readable. Servers and players write
// names, maps and rule values in the game's character set: bytes 128-255 are
// the brown forms of 0-127, 18-27 and 146-155 gold digits, 16/17 and 144/145
// gold brackets, and the other low codes dots, boxes and the pieces of the
// console's bar. Every byte becomes exactly one printable ASCII character,
// so the readable text is as long as the bytes and a colour run's start and
// length count bytes, readable characters and QString positions alike.
//
// The stored bytes are never changed: these functions are for showing,
// matching and exporting only.

#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// How the game draws a character.
enum class QuakeColour : unsigned char {
    Plain, // the normal white-grey characters
    Brown, // the high half (128-255) apart from its gold codes
    Gold, // the gold digits and brackets (16-27, 144-155)
};

struct QuakeChar {
    char readable; // printable ASCII, 32..126
    QuakeColour colour;
};

// The table of all 256 bytes.
const std::array<QuakeChar, 256>& QuakeCharTable();

inline const QuakeChar& QuakeCharOf(unsigned char byte)
{
    return QuakeCharTable()[byte];
}

// The bytes as readable ASCII text of the same length.
std::string ReadableText(std::string_view bytes);
// The same as a QString (for views and delegates).
QString ReadableQString(std::string_view bytes);

// A stretch of characters drawn in one colour.
struct ColourRun {
    int start = 0;
    int length = 0;
    QuakeColour colour = QuakeColour::Plain;
    bool operator==(const ColourRun&) const = default;
};

// The colour runs covering the whole text in order, neighbours always of
// different colours; none for an empty text.
std::vector<ColourRun> ColourRuns(std::string_view bytes);

// True when some byte is not shown as itself (the text needs the readable
// form or a coloured drawing).
bool HasQuakeCharacters(std::string_view bytes);

} // namespace tarvik
