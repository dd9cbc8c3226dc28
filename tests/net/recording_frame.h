#pragma once
// A main frame for tests: registers itself for its lifetime and records what
// the network clients report on the status line and progress bar.

#include "platform/main_frame_link.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarvik::test {

class RecordingFrame : public MainFrameLink {
public:
    RecordingFrame() : m_previous(RegisterMainFrame(this)) { }
    ~RecordingFrame() override { RegisterMainFrame(m_previous); }

    void ShowStatus(const std::string& text) override
    {
        std::lock_guard lock(m);
        calls.push_back("status:" + text);
        position += 1;
    }
    void ClearStatus() override
    {
        std::lock_guard lock(m);
        calls.push_back("clear");
        position = 0;
    }
    void SetStepCount(unsigned steps) override
    {
        std::lock_guard lock(m);
        calls.push_back("range:" + std::to_string(steps));
    }
    void SetProgressPos(int pos) override
    {
        std::lock_guard lock(m);
        calls.push_back("pos:" + std::to_string(pos));
        position = pos;
    }
    void EndRefresh() override
    {
        std::lock_guard lock(m);
        calls.push_back("end-refresh");
    }
    ClanDocument* ActiveDocument() override { return document; }

    // The last explicit position the bar was moved to, or -1.
    int LastPosition() const
    {
        std::lock_guard lock(m);
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->rfind("pos:", 0) == 0)
                return std::stoi(it->substr(4));
        return -1;
    }
    std::vector<std::string> Calls() const
    {
        std::lock_guard lock(m);
        return calls;
    }

    mutable std::mutex m;
    std::vector<std::string> calls;
    int position = 0;
    ClanDocument* document = nullptr;

private:
    MainFrameLink* m_previous;
};

} // namespace tarvik::test
