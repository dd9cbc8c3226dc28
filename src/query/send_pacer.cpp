/*
 * Paces sends with a token bucket: elapsed time adds tokens at the current rate and sent packets
 * take them away. MayStart only checks, so what goes out must be reported through Sent to count.
 * Answered adjusts the rate window by window, and a budget of zero turns pacing off.
 */
#include "query/send_pacer.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

void SendPacer::Reset(int packetsPerSecond, std::int64_t nowUs)
{
    m_budget = std::max(packetsPerSecond, 0);
    m_rate = m_budget;
    m_tokens = Burst();
    m_lastUs = nowUs;
    m_windowStartUs = nowUs;
    m_answers = 0;
    m_late = 0;
}

double SendPacer::Burst() const
{
    // At 5000 packets per second a burst is 100 tokens; the floor of one lets rates below 50 still
    // send.
    return std::max(1.0, m_rate * kBurstMs / 1000.0);
}

void SendPacer::Refill(std::int64_t nowUs)
{
    if (nowUs > m_lastUs) {
        m_tokens = std::min(Burst(), m_tokens + m_rate * double(nowUs - m_lastUs) / 1e6);
        m_lastUs = nowUs;
    }
}

bool SendPacer::MayStart(std::int64_t nowUs, int packets)
{
    if (!Paced())
        return true;
    Refill(nowUs);
    // A start of more packets than a burst holds waits for a full burst.
    return m_tokens >= std::min<double>(packets, Burst());
}

std::int64_t SendPacer::WaitUs(std::int64_t nowUs, int packets) const
{
    if (!Paced())
        return 0;
    const double tokens =
        std::min(Burst(), m_tokens + m_rate * double(std::max<std::int64_t>(nowUs - m_lastUs, 0)) / 1e6);
    const double missing = std::min<double>(packets, Burst()) - tokens;
    if (missing <= 0)
        return 0;
    // Rounded up so the wait does not end just short: one missing token at 5000 per second gives
    // 200.
    return static_cast<std::int64_t>(std::ceil(missing / m_rate * 1e6));
}

void SendPacer::Sent(std::int64_t nowUs, int packets)
{
    if (!Paced())
        return;
    Refill(nowUs);
    m_tokens -= packets; // may go below zero: a due resend is not held back, the next start is
}

void SendPacer::Answered(std::int64_t nowUs, bool afterResend)
{
    if (!Paced())
        return;
    ++m_answers;
    if (afterResend)
        ++m_late;
    if (nowUs - m_windowStartUs < std::int64_t(kWindowMs) * 1000 || m_answers < kWindowAnswers)
        return;
    const double share = double(m_late) / m_answers;
    // Time already passed is credited at the old rate, before the rate changes.
    Refill(nowUs);
    const double floor = std::max(1.0, m_budget / 10.0);
    if (share > kSlowDownShare)
        m_rate = std::max(floor, m_rate * 0.6);
    else if (share <= kSpeedUpShare)
        m_rate = std::min<double>(m_budget, m_rate * 1.25 + 1);
    // A fall from 5000 to 3000 shrinks the burst from 100 to 60, so surplus tokens are dropped.
    m_tokens = std::min(m_tokens, Burst());
    m_windowStartUs = nowUs;
    m_answers = 0;
    m_late = 0;
}

int SendPacer::ExpectedLimit() const
{
    return Paced() ? std::max(1, static_cast<int>(m_rate)) : 1 << 30;
}

} // namespace tarvik
