#pragma once
// Text conversions from raw query results to what records and views show.
// Results are returned by value, so callers on different threads share
// nothing.

#include "data/colour_name.h"
#include "query/query_entry.h"

#include <string>
#include <vector>

namespace tarvik {

// Quake's special name characters made printable through the shared table
// of data/quake_text.h, one character per byte ("?" for no name); at most
// 255 characters.
std::string PlayerNameText(const std::optional<std::string>& name);
std::string PlayerNameText(const std::string& name);

// The rule is one of a Quake server's defaults with exactly its default value.
bool IsDefaultRule(const QueryRule& rule);

// "name=value" of each rule in order; a Quake entry (kind 1, Hexen II too)
// leaves out its default rules.
std::vector<std::string> RuleTexts(const std::vector<QueryRule>& rules, int kind);

// A connect time as three 3-character fields "%2dh", "%2dm" and, with
// withSeconds, "%2ds" (e.g. " 1h 2m 5s"); without seconds six characters.
std::string PlayTimeText(int seconds, bool withSeconds);

// "%dms" up to 9999 ms, "%ds" up to 999999 ms, "%dm" beyond.
std::string PingText(int ms);

} // namespace tarvik
