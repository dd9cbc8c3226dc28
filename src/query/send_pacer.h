#pragma once
// SendPacer decides when a many-server job may take up its next server. A
// budget of packets per second bounds the status requests (first sends and
// resends) that open the conversation with a server; the rule and player
// requests of a walk are sent in answer to a reply and are clocked by the
// replies, one or a few per server. The pace adapts: when answers come only
// after a resend the rate falls (to a tenth of the budget at the least), and
// when they come back cleanly it climbs again up to the budget.

#include <cstdint>

namespace tarvik {

class SendPacer {
public:
    static constexpr int kDefaultPacketsPerSecond = 5000;
    // A burst of this many milliseconds of the current rate may go at once
    // (the job's loop wakes up about every 10 ms).
    static constexpr int kBurstMs = 20;
    // Answers are judged in windows of this length, once at least
    // kWindowAnswers came in.
    static constexpr int kWindowMs = 250;
    static constexpr int kWindowAnswers = 8;
    // Share of answers that came after a resend above which the rate falls,
    // and at or below which it climbs.
    static constexpr double kSlowDownShare = 0.10;
    static constexpr double kSpeedUpShare = 0.04;

    // packetsPerSecond <= 0: no pacing at all.
    explicit SendPacer(int packetsPerSecond = kDefaultPacketsPerSecond) { Reset(packetsPerSecond, 0); }

    // Starts a job at nowUs (steady clock, microseconds) with a full burst.
    void Reset(int packetsPerSecond, std::int64_t nowUs);

    bool Paced() const { return m_budget > 0; }
    int Budget() const { return m_budget; }
    int Rate() const { return static_cast<int>(m_rate); }

    // True when packets more status requests may go now.
    bool MayStart(std::int64_t nowUs, int packets);
    // Microseconds until MayStart(packets) turns true (0: now).
    std::int64_t WaitUs(std::int64_t nowUs, int packets) const;
    // Status requests that went out (resends too), paid from the budget.
    void Sent(std::int64_t nowUs, int packets);
    // A reply came; afterResend when its request had to be sent again.
    void Answered(std::int64_t nowUs, bool afterResend);
    // Replies still expected at most: a second's worth at the current rate.
    int ExpectedLimit() const;

private:
    void Refill(std::int64_t nowUs);
    double Burst() const;

    int m_budget = 0;
    double m_rate = 0; // packets per second now, within [m_budget / 10, m_budget]
    double m_tokens = 0;
    std::int64_t m_lastUs = 0;
    std::int64_t m_windowStartUs = 0;
    int m_answers = 0;
    int m_late = 0;
};

} // namespace tarvik
