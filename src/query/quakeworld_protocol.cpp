/*
 * Builds the QuakeWorld status request and turns the reply text into a QueryEntry.
 * ParseQuakeWorldStatus reads the server info as backslash-separated pairs and then each following
 * line as a player, using the bounds-checked Cursor for numbers and quoted texts. For an answer
 * spread over several datagrams, StartQuakeWorldAnswer must come first and JoinQuakeWorldPart then
 * appends each continuation, so that the parser sees a single text behind a single header. The
 * functions keep no state between calls: what has been gathered lives in the caller's entry and
 * joined string.
 */
#include "query/quakeworld_protocol.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace tarvik {

namespace {

// A bounded reader over the reply: it never looks past length, whatever
// the text holds.
struct Cursor {
    const unsigned char* data;
    // An end index into data, not a count from pos, so a cursor over one line takes that line's
    // end here.
    std::size_t length;
    std::size_t pos;

    bool AtEnd() const { return pos >= length || data[pos] == 0; }
    unsigned char Peek() const { return pos < length ? data[pos] : 0; }
    void SkipBlanks()
    {
        while (pos < length && (data[pos] == ' ' || data[pos] == '\t'))
            ++pos;
    }
    std::size_t Find(unsigned char c, std::size_t from) const
    {
        for (std::size_t i = from; i < length; ++i)
            if (data[i] == c)
                return i;
        return std::string::npos;
    }
    // A decimal number after optional blanks, clamped to the int range.
    bool Number(int& out)
    {
        SkipBlanks();
        std::size_t i = pos;
        bool negative = false;
        if (i < length && (data[i] == '-' || data[i] == '+')) {
            negative = data[i] == '-';
            ++i;
        }
        const std::size_t digits = i;
        long long value = 0;
        while (i < length && data[i] >= '0' && data[i] <= '9') {
            // Growth stops once the value passes INT_MAX, so it cannot overflow long long, yet the
            // remaining digits are still consumed. For 99999999999 the tenth digit gives
            // 9999999999, the eleventh is only skipped, and the result is INT_MAX.
            if (value <= INT_MAX)
                value = value * 10 + (data[i] - '0');
            ++i;
        }
        // No digits, as in an empty text or a lone sign: out keeps its old value and pos has moved
        // past the blanks only.
        if (i == digits)
            return false;
        if (negative)
            value = -value;
        out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
        pos = i;
        return true;
    }
    // A double-quoted text after optional blanks; false when either quote
    // is missing.
    bool Quoted(std::string& out)
    {
        SkipBlanks();
        if (Peek() != '"')
            return false;
        // There is no escape for a quote inside the text; the next quote ends it. The search stops
        // at length, so an unclosed name cannot run into the following line.
        const std::size_t close = Find('"', pos + 1);
        if (close == std::string::npos)
            return false;
        out.assign(reinterpret_cast<const char*>(data + pos + 1), close - pos - 1);
        pos = close + 1;
        return true;
    }
    std::string Text(std::size_t from, std::size_t to) const
    {
        return std::string(reinterpret_cast<const char*>(data + from), to - from);
    }
};

// Gives 0 when no number leads the text; anything after the digits is ignored, so "16x" gives 16.
int DecimalValue(const std::string& text)
{
    Cursor c{reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0};
    int v = 0;
    return c.Number(v) ? v : 0;
}

int MinutesToSeconds(int minutes)
{
    // Tested before multiplying because signed overflow is undefined. INT_MAX / 60 is 35791394,
    // which still fits as 2147483640 seconds.
    if (minutes > INT_MAX / 60)
        return INT_MAX;
    if (minutes < INT_MIN / 60)
        return INT_MIN;
    return minutes * 60;
}

} // namespace

const std::string& QuakeWorldStatusRequest()
{
    static const std::string request = [] {
        std::string r("\xff\xff\xff\xff"
                      "status\n",
                      11);
        r.resize(20, '\0');
        return r;
    }();
    return request;
}

namespace {

std::string Capped(std::string text)
{
    if (text.size() > kMaxQueryText)
        text.resize(kMaxQueryText);
    return text;
}

// One player line, [from, to) without its line end.
bool ParsePlayerLine(const unsigned char* data, std::size_t from, std::size_t to, QueryPlayer& p)
{
    Cursor c{data, to, from};
    int minutes = 0;
    if (!c.Number(p.number) || !c.Number(p.frags) || !c.Number(minutes) || !c.Number(p.ping))
        return false;
    p.time = MinutesToSeconds(minutes);
    // Real servers put blanks before the quoted name and skin; they
    // separate fields like any other.
    std::string name, skin;
    if (!c.Quoted(name) || !c.Quoted(skin))
        return false;
    p.name = Capped(std::move(name));
    p.skin = Capped(std::move(skin));
    // The colours are optional: a line that ends after the skin is still accepted, and pants is
    // tried only once shirt was read.
    if (c.Number(p.shirt))
        c.Number(p.pants);
    return true;
}

// Bytes of a line fit for a one-line note: at most 80, others as '?'.
std::string NoteText(const unsigned char* data, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to && out.size() < 80; ++i)
        out.push_back(data[i] >= 0x20 && data[i] < 0x7f ? static_cast<char>(data[i]) : '?');
    return out;
}

std::size_t TextEnd(const unsigned char* data, std::size_t length)
{
    const void* zero = std::memchr(data, 0, length);
    return zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - data) : length;
}

} // namespace

void ParseQuakeWorldStatus(QueryEntry& e, const unsigned char* data, std::size_t length)
{
    if (length < 5 || std::memcmp(data, "\xff\xff\xff\xffn", 5) != 0)
        std::fputs("Odd packet from QW server, processing anyway ...\n", stderr);
    if (length <= 5)
        return;
    // The text runs to its first zero byte.
    const unsigned char* text = data;
    const std::size_t end = 5 + TextEnd(data + 5, length - 5);
    // Returns end when no line end is left. from must not exceed end, since the unsigned end -
    // from would wrap.
    const auto lineEndFrom = [&](std::size_t from) {
        const void* nl = std::memchr(text + from, '\n', end - from);
        return nl ? static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - text) : end;
    };

    // The server info: "\key\value..." up to the first line end.
    const std::size_t infoEnd = lineEndFrom(5);
    Cursor c{text, infoEnd, 5};
    while (c.pos < infoEnd) {
        if (text[c.pos] != '\\') {
            ++c.pos;
            continue;
        }
        const std::size_t keyEnd = c.Find('\\', c.pos + 1);
        // A last key with no backslash after it has no value and ends the scan.
        if (keyEnd == std::string::npos)
            break;
        std::size_t valueEnd = keyEnd + 1;
        while (valueEnd < infoEnd && text[valueEnd] != '\\')
            ++valueEnd;
        const std::string key = c.Text(c.pos + 1, keyEnd);
        std::string value = Capped(c.Text(keyEnd + 1, valueEnd));
        // A repeated hostname, map or maxclients overwrites the earlier one, while other repeated
        // keys each get a rule. Without a hostname e.status stays unset, which
        // QueryEngine::FinishEntry reports as a time-out.
        if (key == "hostname")
            e.status = std::move(value);
        else if (key == "map")
            e.map = std::move(value);
        else if (key == "maxclients")
            e.maxPlayers = DecimalValue(value);
        else if (e.ruleList.size() < kMaxQueryRules)
            e.ruleList.insert(e.ruleList.begin(), QueryRule{Capped(key), std::move(value)});
        // Stops on the backslash that opens the next pair. In \map\dm3\fraglimit\20 the first
        // round ends before \fraglimit, the second at infoEnd.
        c.pos = valueEnd;
    }

    // A line per player. One that cannot be read costs that player only.
    for (std::size_t lineStart = infoEnd + 1; lineStart < end;) {
        const std::size_t lineEnd = lineEndFrom(lineStart);
        std::size_t first = lineStart;
        while (first < lineEnd && (text[first] == ' ' || text[first] == '\t' || text[first] == '\r'))
            ++first;
        // Blank lines pass without a note. Lines beyond the player limit are dropped and not
        // counted, so players grows only with the list.
        if (first < lineEnd && e.playerList.size() < kMaxQueryPlayers) {
            QueryPlayer p;
            if (ParsePlayerLine(text, lineStart, lineEnd, p)) {
                e.playerList.insert(e.playerList.begin(), std::move(p));
                ++e.players;
            } else {
                std::fprintf(stderr, "%s: skipping a bad player line: %s\n", e.argument.c_str(),
                             NoteText(text, lineStart, lineEnd).c_str());
            }
        }
        lineStart = lineEnd + 1;
    }
}

void StartQuakeWorldAnswer(std::string& joined, const unsigned char* data, std::size_t length)
{
    // Trailing zeros must go because the parser stops at the first zero byte and would never reach
    // the parts appended later. The five header bytes are kept in any case.
    while (length > 5 && data[length - 1] == 0)
        --length;
    joined.assign(reinterpret_cast<const char*>(data), length);
}

bool JoinQuakeWorldPart(std::string& joined, const unsigned char* data, std::size_t length)
{
    if (length <= 5 || std::memcmp(data, "\xff\xff\xff\xffn", 5) != 0)
        return false;
    const std::size_t n = TextEnd(data + 5, length - 5);
    if (n == 0)
        return false;
    const unsigned char first = data[5];
    // Decides how strict the check on the new piece is. If the joined text ends inside a line,
    // such as after "bo, a piece starting with b" is accepted; after a line end the piece must
    // start like a player number.
    const bool atLineStart = joined.empty() || joined.back() == '\n';
    if (first == '\\')
        return false; // the server info again: a repeated answer, not a piece of this one
    if (atLineStart
        && !(first == ' ' || first == '\t' || first == '-' || first == '+' || (first >= '0' && first <= '9')))
        return false;
    // Only the text behind the header is added, up to its first zero byte, so neither a second
    // header nor padding lands in the middle of the answer.
    joined.append(reinterpret_cast<const char*>(data + 5), n);
    return true;
}

} // namespace tarvik
