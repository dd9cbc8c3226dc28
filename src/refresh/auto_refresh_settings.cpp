/*
 * Loads and saves the auto-refresh switch and interval through SettingsStore, clamping the
 * interval both ways, so a stored 5 loads as 30 and a member set to 9999 is written as 3600.
 */
#include "refresh/auto_refresh_settings.h"

#include "platform/settings_store.h"

#include <algorithm>

namespace tarvik {

namespace {
const char* const kSection = "Refresh";
} // namespace

AutoRefreshSettings AutoRefreshSettings::Load()
{
    AutoRefreshSettings s;
    s.enabled = SettingsStore::GetInt(kSection, "AutoRefresh", 0) != 0;
    s.seconds =
        std::clamp(SettingsStore::GetInt(kSection, "AutoRefreshSeconds", kDefaultSeconds), kMinSeconds, kMaxSeconds);
    return s;
}

void AutoRefreshSettings::Store() const
{
    SettingsStore::WriteInt(kSection, "AutoRefresh", enabled ? 1 : 0);
    SettingsStore::WriteInt(kSection, "AutoRefreshSeconds", std::clamp(seconds, kMinSeconds, kMaxSeconds));
}

} // namespace tarvik
