#include "query/result_format.h"

#include <cstdio>

namespace tarvik {

std::string PlayerNameText(const std::optional<std::string>& name)
{
    if (!name)
        return "?";
    return PlayerNameText(*name);
}

std::string PlayerNameText(const std::string& name)
{
    std::string out;
    out.reserve(name.size() < 255 ? name.size() : 255);
    for (const unsigned char c : name) {
        if (out.size() >= 255)
            break;
        if (c >= 32 && c <= 126)
            out += static_cast<char>(c);
        else if (c >= 160)
            out += static_cast<char>(c & 0x7f);
        else if (c >= 146 && c <= 155)
            out += static_cast<char>(c - 98);
        else if (c >= 18 && c <= 27)
            out += static_cast<char>(c + 30);
        else if (c == 16 || c == 144)
            out += '[';
        else if (c == 17 || c == 145 || c == 10 || c == 12 || c == 13)
            out += ']';
    }
    return out;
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
    if (ms <= 9999)
        std::snprintf(buf, sizeof buf, "%dms", ms);
    else if (ms <= 999999)
        std::snprintf(buf, sizeof buf, "%ds", ms / 1000);
    else
        std::snprintf(buf, sizeof buf, "%dm", ms / 60000);
    return buf;
}

} // namespace tarvik
