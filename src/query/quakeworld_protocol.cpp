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
            if (value <= INT_MAX)
                value = value * 10 + (data[i] - '0');
            ++i;
        }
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

int DecimalValue(const std::string& text)
{
    Cursor c{reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0};
    int v = 0;
    return c.Number(v) ? v : 0;
}

int MinutesToSeconds(int minutes)
{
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

void ParseQuakeWorldStatus(QueryEntry& e, const unsigned char* data, std::size_t length)
{
    if (length < 5 || std::memcmp(data, "\xff\xff\xff\xffn", 5) != 0)
        std::fputs("Odd packet from QW server, processing anyway ...\n", stderr);

    Cursor c{data, length, 5};
    while (!c.AtEnd()) {
        const unsigned char byte = c.Peek();
        if (byte == '\\') {
            const std::size_t keyEnd = c.Find('\\', c.pos + 1);
            if (keyEnd == std::string::npos)
                break;
            // A value ends at the next key or at the end of the server info,
            // whichever comes first: player lines are not part of it.
            std::size_t valueEnd = keyEnd + 1;
            while (valueEnd < length && data[valueEnd] != '\\' && data[valueEnd] != '\n' && data[valueEnd] != 0)
                ++valueEnd;
            const std::string key = c.Text(c.pos + 1, keyEnd);
            std::string value = c.Text(keyEnd + 1, valueEnd);
            if (key == "hostname")
                e.status = std::move(value);
            else if (key == "map")
                e.map = std::move(value);
            else if (key == "maxclients")
                e.maxPlayers = DecimalValue(value);
            else
                e.ruleList.insert(e.ruleList.begin(), QueryRule{key, std::move(value)});
            c.pos = valueEnd;
            continue;
        }
        if (byte != '\n') {
            ++c.pos;
            continue;
        }
        ++c.pos;
        if (c.AtEnd())
            break;
        const std::size_t lineStart = c.pos;
        QueryPlayer p;
        int minutes = 0;
        if (!c.Number(p.number) || !c.Number(p.frags) || !c.Number(minutes) || !c.Number(p.ping)) {
            std::size_t lineEnd = c.Find('\n', lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = length;
            std::size_t zero = lineStart;
            while (zero < lineEnd && data[zero] != 0)
                ++zero;
            e.errorText = c.Text(lineStart, zero);
            e.status = kStatusError;
            break;
        }
        p.time = MinutesToSeconds(minutes);
        // Real servers put blanks before the quoted name and skin; they
        // separate fields like any other.
        std::string name, skin;
        if (!c.Quoted(name) || !c.Quoted(skin))
            break;
        p.name = std::move(name);
        p.skin = std::move(skin);
        if (c.Number(p.shirt))
            c.Number(p.pants);
        e.playerList.insert(e.playerList.begin(), std::move(p));
        ++e.players;
    }
}

} // namespace tarvik
