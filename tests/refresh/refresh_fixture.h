#pragma once
// A row target and a main frame that record what the refresh workers do,
// and simulated servers on loopback behind a clan document's list.

#include "data/categories.h"
#include "data/clan_document.h"
#include "platform/main_frame_link.h"
#include "query/query_engine.h"
#include "refresh/refresh_target.h"
#include "refresh/refresh_workers.h"
#include "refresh/server_status.h"
#include "simulator.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik::test {

// Status line and progress bar calls, in order: "status:TEXT", "clear",
// "steps:N", "pos:N", "end".
class RecordingFrame : public MainFrameLink {
public:
    RecordingFrame() : m_previous(RegisterMainFrame(this)) { }
    ~RecordingFrame() override { RegisterMainFrame(m_previous); }

    void ShowStatus(const std::string& text) override { Add("status:" + text); }
    void ClearStatus() override { Add("clear"); }
    void SetStepCount(unsigned steps) override { Add("steps:" + std::to_string(steps)); }
    void SetProgressPos(int pos) override { Add("pos:" + std::to_string(pos)); }
    void EndRefresh() override { Add("end"); }
    ClanDocument* ActiveDocument() override { return nullptr; }

    std::vector<std::string> Events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // The status texts only.
    std::vector<std::string> Statuses() const
    {
        std::vector<std::string> out;
        for (const auto& e : Events())
            if (e.rfind("status:", 0) == 0)
                out.push_back(e.substr(7));
        return out;
    }
    // The last n events.
    std::vector<std::string> Tail(std::size_t n) const
    {
        const auto all = Events();
        return {all.end() - std::ptrdiff_t(std::min(n, all.size())), all.end()};
    }

private:
    void Add(std::string e)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(e));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    MainFrameLink* m_previous;
};

struct FakeRow {
    std::array<std::string, kServerColumnCount> cells;
    int picture = -1;
};

// Does with each update what the view does on its own thread: the status
// and the bar through the main-frame link, the row, the deselection.
class FakeTarget : public RefreshTarget {
public:
    std::atomic<bool> window{true};
    std::atomic<bool> running{true};
    std::atomic<int> mode{IDS_QUAKE_SERVERS};
    ClanDocument doc;
    QueryEngine engine;
    std::vector<int> selected;
    // Called after each row write, on the worker's thread (early-end tests).
    std::function<void(int row)> afterWrite;

    bool MainWindowExists() const override { return window; }
    bool RefreshRunning() const override { return running; }
    int ViewMode() const override { return mode; }
    ClanDocument* Document() override { return &doc; }
    void ServerFinished(ServerUpdate u) override
    {
        MainFrameLink* f = MainFrame();
        for (const auto& s : u.statuses)
            if (f)
                f->ShowStatus(s);
        {
            std::lock_guard lock(m_mutex);
            ++updates;
            if (u.write) {
                rows[u.key] = FakeRow{ServerRowFormatter::Texts(u.row), u.row.picture};
                written.push_back(u.key);
                calls.push_back("write:" + std::to_string(u.key));
            }
            if (u.deselect) {
                deselected.push_back(u.key);
                std::erase(selected, u.key);
            }
        }
        if (u.progress >= 0 && f)
            f->SetProgressPos(u.progress);
        if (u.write && afterWrite)
            afterWrite(u.key);
    }
    void JobEnded(int job, int exitCode) override
    {
        std::lock_guard lock(m_mutex);
        calls.push_back("ended:" + std::to_string(job) + ":" + std::to_string(exitCode));
    }

    // Rows as the view shows them; the list of rows written, in order; the
    // rows deselected, in order.
    std::map<int, FakeRow> rows;
    std::vector<int> written;
    std::vector<int> deselected;
    // "write:KEY" and "ended:JOB:CODE", in the order they came.
    std::vector<std::string> calls;
    int updates = 0;

private:
    std::mutex m_mutex;
};

// Simulated servers behind the document's "Quake Servers" list: entry i is
// server i, stored with the name "Old i", host name "old.name" and location
// "Lab".
class RefreshFixture : public testing::Test {
protected:
    void Serve(const std::vector<sim::SimServerConfig>& configs)
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(configs, error)) << error;
        m_ports = m_sim.Ports();
        Fill(target.doc);
    }
    void Fill(ClanDocument& doc) const
    {
        auto& list = doc.GetCategoryList(IDS_QUAKE_SERVERS);
        list.RemoveAllServers();
        for (std::size_t i = 0; i < m_ports.size(); ++i)
            list.AddServer(Stored(i));
    }
    ClanServer Stored(std::size_t i) const
    {
        ClanServer s;
        s.m_strName = "Old " + std::to_string(i);
        s.m_strIP = "127.0.0.1";
        s.m_strPort = std::to_string(m_ports.at(i));
        s.m_strAddress = "old.name";
        s.m_strLocation = "Lab";
        s.m_strMap = "oldmap";
        return s;
    }
    // Shows the stored list as the view's rows (for selection refreshes).
    void ShowList()
    {
        auto& list = target.doc.GetCategoryList(IDS_QUAKE_SERVERS);
        for (int i = 0; i < list.GetServerCount(); ++i)
            target.rows[i] = FakeRow{ServerRowTexts(list.GetServer(i)), 0};
    }
    ClanServer StoredNow(std::size_t i) { return target.doc.GetCategoryList(IDS_QUAKE_SERVERS).GetServer(int(i)); }
    std::vector<sim::SimRequest> RequestsOf(std::size_t i) const
    {
        std::vector<sim::SimRequest> out;
        for (auto& r : m_sim.Requests())
            if (r.server == i)
                out.push_back(r);
        return out;
    }
    // The rows the view would hand over: the selected ones (by the address
    // their cells show), or the whole list.
    RefreshJob Job(bool oneAtATime, bool selection = false)
    {
        RefreshJob job;
        job.selection = selection;
        if (selection) {
            for (int key : target.selected) {
                const auto& cells = target.rows.at(key).cells;
                job.rows.push_back({key, cells[kIpAddrColumn], cells[kPortColumn]});
            }
        } else {
            job.rows = RefreshJob::RowsOf(target.doc.GetCategoryList(IDS_QUAKE_SERVERS));
        }
        job.mode = target.mode;
        job.nicknames = MemberNicknames(target.doc);
        job.settings.oneAtATime = oneAtATime;
        return job;
    }

    sim::Simulator m_sim;
    std::vector<std::uint16_t> m_ports;
    RecordingFrame frame;
    FakeTarget target;
};

inline sim::SimServerConfig SimServer(sim::SimKind kind, const std::string& name, int delayMs = 20)
{
    sim::SimServerConfig c;
    c.kind = kind;
    c.name = name;
    c.map = "e1m1";
    c.maxPlayers = 8;
    c.delayMs = delayMs;
    return c;
}

// A player in slot number (a Quake server answers a player request by slot).
inline sim::SimPlayer SimPlayerNamed(const std::string& name, int number = 0)
{
    sim::SimPlayer p;
    p.name = name;
    p.number = number;
    return p;
}

} // namespace tarvik::test
