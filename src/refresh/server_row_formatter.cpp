/*
 * Turns a stored server entry into the row the main list shows, and that row into cell texts and
 * sort values. ServerRow::Of builds on Brief and adds map and players for a measured ping; Text
 * and SortValueOf then read the finished row by column, so both must treat missing cells and the
 * country fallback alike. Text sort values are views into the row's strings, so the row must stay
 * alive and unchanged while SortLess compares them.
 */
#include "refresh/server_row_formatter.h"

#include "data/quake_text.h"
#include "data/server_filter.h"
#include "query/result_format.h"

#include <algorithm>
#include <cstdlib>

namespace tarvik {

// A strict ordering, fit for a sort: two missing cells, like two equal values, are not less than
// each other either way round.
bool SortLess(const SortValue& a, const SortValue& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind; // None < Text < Number
    switch (a.kind) {
    case SortValue::None: return false;
    case SortValue::Number: return a.number < b.number;
    case SortValue::Text:
        // One quake text is enough to compare both by readable form. For two plain texts the bytes
        // decide, cast to unsigned so that codes from 128 up sort after ASCII where char is
        // signed.
        if (a.quake || b.quake)
            return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                                [](char x, char y) {
                                                    return QuakeCharOf(static_cast<unsigned char>(x)).readable
                                                        < QuakeCharOf(static_cast<unsigned char>(y)).readable;
                                                });
        return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                            [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
    }
    return false;
}

std::optional<double> LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // The digit check keeps out a lone sign and words strtod would accept, such as "inf" or "nan".
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    // strtod needs a terminated string, which a view does not promise. end points into this copy,
    // so the copy has to outlive unit.
    const std::string rest(text.substr(start));
    char* end = nullptr;
    const double value = std::strtod(rest.c_str(), &end);
    const std::string_view unit(end);
    // "ms" is tested before "m"; otherwise "50ms" would count as 50 minutes, 3000000, instead of
    // 50.
    if (unit.rfind("ms", 0) == 0)
        return value;
    if (unit.rfind("s", 0) == 0)
        return value * 1000.0;
    if (unit.rfind("m", 0) == 0)
        return value * 60000.0;
    return value;
}

SortValue NumberOrText(std::string_view text)
{
    if (const auto n = LeadingNumber(text))
        return SortValue::Of(*n);
    return SortValue::Of(text);
}

ServerRow ServerRow::Of(const ClanServer& server, int picture)
{
    ServerRow row = Brief(server, picture);
    row.details = server.m_nPing < 9000;
    if (row.details) {
        row.map = server.m_strMap;
        row.players = server.m_strPlayers;
    }
    return row;
}

ServerRow ServerRow::Brief(const ClanServer& server, int picture)
{
    ServerRow row;
    row.name = server.m_strName;
    row.address = server.m_strAddress;
    row.ip = server.m_strIP;
    row.port = server.m_strPort;
    row.location = server.m_strLocation;
    row.ping = server.m_nPing;
    row.picture = picture;
    row.playerCount = server.m_nPlayers;
    row.maxPlayers = server.m_nMaxPlayers;
    row.mod = ModOf(server);
    row.playerNames.reserve(server.m_players.size());
    for (const ClanMember& player : server.m_players)
        row.playerNames.push_back(player.m_strName);
    return row;
}

std::optional<std::string> ServerRowFormatter::Text(const ServerRow& row, int column)
{
    switch (column) {
    case kServerNameColumn: return row.name;
    case kServerAddrColumn: return row.address;
    case kPingColumn: return PingText(row.ping);
    case kIpAddrColumn: return row.ip;
    case kPortColumn: return row.port;
    case kLocationColumn: return row.location.empty() ? row.country : row.location;
    case kMapColumn: return row.details ? std::optional<std::string>(row.map) : std::nullopt;
    case kPlayersColumn: return row.details ? std::optional<std::string>(row.players) : std::nullopt;
    default: return std::nullopt;
    }
}

SortValue ServerRowFormatter::SortValueOf(const ServerRow& row, int column)
{
    switch (column) {
    case kServerNameColumn: return SortValue::OfQuake(row.name);
    case kServerAddrColumn: return SortValue::Of(row.address);
    case kPingColumn: {
        // The value the shown text stands for: "12s" is 12000 however many
        // milliseconds it was rounded from.
        const int ms = row.ping;
        if (ms <= 9999)
            return SortValue::Of(double(ms));
        // Integer division drops the remainder first: 12345 gives 12 and then 12000, so rows
        // showing the same seconds tie.
        if (ms <= 999999)
            return SortValue::Of(double(ms / 1000) * 1000.0);
        return SortValue::Of(double(ms / 60000) * 60000.0);
    }
    case kIpAddrColumn: return SortValue::Of(row.ip);
    case kPortColumn: return NumberOrText(row.port);
    case kLocationColumn: return SortValue::Of(row.location.empty() ? row.country : row.location);
    case kMapColumn: return row.details ? SortValue::OfQuake(row.map) : SortValue{};
    case kPlayersColumn: return row.details ? NumberOrText(row.players) : SortValue{};
    default: return {};
    }
}

std::array<std::string, kServerColumnCount> ServerRowFormatter::Texts(const ServerRow& row)
{
    std::array<std::string, kServerColumnCount> texts;
    // A missing cell and an empty one look alike here; call Text where the difference matters.
    for (int c = 0; c < kServerColumnCount; ++c)
        texts[std::size_t(c)] = Text(row, c).value_or(std::string());
    return texts;
}

std::array<std::string, kServerColumnCount> ServerRowTexts(const ClanServer& server)
{
    // The picture is not among the texts, so 0 serves. The country is unset here, so an empty
    // location gives an empty cell.
    return ServerRowFormatter::Texts(ServerRow::Of(server, 0));
}

} // namespace tarvik
