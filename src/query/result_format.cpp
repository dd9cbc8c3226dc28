/*
 * Turns query results into display text: player names, rule lists, play times and pings. Each
 * function works from its arguments alone, so they can be called in any order. Only the rule list
 * depends on the server kind, dropping default settings for Quake and Hexen II.
 */
#include "query/result_format.h"

#include "data/quake_text.h"

#include <cstdio>

namespace tarvik {

std::string PlayerNameText(const std::optional<std::string>& name)
{
    // A missing name becomes "?", while an empty one still goes through the conversion.
    if (!name)
        return "?";
    return PlayerNameText(*name);
}

std::string PlayerNameText(const std::string& name)
{
    // The shared table gives every byte a character, so a name keeps the
    // length it has in the game (up to the 255 the records hold).
    return ReadableText(std::string_view(name).substr(0, 255));
}

bool IsDefaultRule(const QueryRule& rule)
{
    static const struct {
        const char* name;
        const char* value;
    } defaults[] = {
        {"sv_maxspeed", "320"}, {"sv_friction", "4"}, {"sv_gravity", "800"}, {"noexit", "0"},
        {"teamplay", "0"},      {"timelimit", "0"},   {"fraglimit", "0"},
    };
    // Values compare as exact text, so sv_gravity "800.0" counts as changed.
    for (const auto& d : defaults)
        if (rule.name == d.name)
            return rule.value == d.value;
    return false;
}

std::vector<std::string> RuleTexts(const std::vector<QueryRule>& rules, int kind)
{
    const bool quake = kind == QUERY_QUAKE || kind == QUERY_HEXEN2;
    std::vector<std::string> texts;
    texts.reserve(rules.size());
    for (const auto& r : rules) {
        if (quake && IsDefaultRule(r))
            continue;
        texts.push_back(r.name + "=" + r.value);
    }
    return texts;
}

std::string PlayTimeText(int seconds, bool withSeconds)
{
    const int h = seconds / 3600;
    const int m = (seconds % 3600) / 60;
    const int s = seconds % 60;
    // Hours of 100 or more widen the first field rather than lose digits.
    std::string hours = "   ";
    std::string minutes = "   ";
    std::string secs = "   ";
    char buf[32];
    if (h != 0) {
        std::snprintf(buf, sizeof buf, "%2dh", h);
        hours = buf;
    }
    // Zero minutes are shown once there are hours: 3605 gives " 1h 0m 5s", while 45 gives six
    // blanks and "45s", which keeps the columns aligned.
    if (m != 0 || h != 0) {
        std::snprintf(buf, sizeof buf, "%2dm", m);
        minutes = buf;
    } else if (!withSeconds) {
        minutes = " 0m";
    }
    if (!withSeconds)
        return hours + minutes;
    std::snprintf(buf, sizeof buf, "%2ds", s);
    secs = buf;
    return hours + minutes + secs;
}

std::string PingText(int ms)
{
    char buf[32];
    // Division drops the remainder: 12345 gives "12s" and 1000000 gives "16m".
    if (ms <= 9999)
        std::snprintf(buf, sizeof buf, "%dms", ms);
    else if (ms <= 999999)
        std::snprintf(buf, sizeof buf, "%ds", ms / 1000);
    else
        std::snprintf(buf, sizeof buf, "%dm", ms / 60000);
    return buf;
}

} // namespace tarvik
