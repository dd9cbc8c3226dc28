/*
 * Keeps the registered frame in one atomic pointer, so threads can read it during a swap.
 */
#include "platform/main_frame_link.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<MainFrameLink*> g_frame{nullptr};
}

MainFrameLink* MainFrame()
{
    return g_frame.load();
}

MainFrameLink* RegisterMainFrame(MainFrameLink* frame)
{
    return g_frame.exchange(frame);
}

} // namespace tarvik
