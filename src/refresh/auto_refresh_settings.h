#pragma once
// The auto-refresh settings: "Refresh" / "AutoRefresh" (0 or 1, off by
// default) and "Refresh" / "AutoRefreshSeconds" (30 to 3600, default 120).

namespace tarvik {

struct AutoRefreshSettings {
    static constexpr int kMinSeconds = 30;
    static constexpr int kMaxSeconds = 3600;
    static constexpr int kDefaultSeconds = 120;

    bool enabled = false;
    int seconds = kDefaultSeconds;

    static AutoRefreshSettings Load();
    void Store() const;
};

} // namespace tarvik
