/*
 * Holds one atomic flag, false at first, that threads can set and read without a lock.
 */
#include "ui/base/window_presence.h"

#include <atomic>

namespace tarvik::ui {
namespace {
std::atomic<bool> g_mainWindowExists{false};
}

bool MainWindowExists()
{
    return g_mainWindowExists.load();
}

void SetMainWindowExists(bool exists)
{
    g_mainWindowExists.store(exists);
}

} // namespace tarvik::ui
