/*
 * Loads and saves the refresh options through SettingsStore, with the two numbers clamped both
 * when read and when written. A stored ServersInFlight of 0 therefore loads as 1, and 9000 as
 * 4096.
 */
#include "refresh/refresh_settings.h"

#include "platform/settings_store.h"

#include <algorithm>

namespace tarvik {

namespace {
const char kSection[] = "Refresh";
const char kOneAtATime[] = "OneAtATime";
const char kInFlight[] = "ServersInFlight";
const char kPacketsPerSecond[] = "PacketsPerSecond";
} // namespace

RefreshSettings RefreshSettings::Load()
{
    RefreshSettings s;
    s.oneAtATime = SettingsStore::GetInt(kSection, kOneAtATime, 0) != 0;
    s.serversInFlight = std::clamp(SettingsStore::GetInt(kSection, kInFlight, kDefaultInFlight), 1, kMaxInFlight);
    s.packetsPerSecond = std::clamp(SettingsStore::GetInt(kSection, kPacketsPerSecond, kDefaultPacketsPerSecond),
                                    kMinPacketsPerSecond, kMaxPacketsPerSecond);
    return s;
}

void RefreshSettings::Save() const
{
    SettingsStore::WriteInt(kSection, kOneAtATime, oneAtATime ? 1 : 0);
    // Only the written value is clamped; the member keeps what the caller set, so it can differ
    // from what the next Load returns.
    SettingsStore::WriteInt(kSection, kInFlight, std::clamp(serversInFlight, 1, kMaxInFlight));
    SettingsStore::WriteInt(kSection, kPacketsPerSecond,
                            std::clamp(packetsPerSecond, kMinPacketsPerSecond, kMaxPacketsPerSecond));
}

} // namespace tarvik
