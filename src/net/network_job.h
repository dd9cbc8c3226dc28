#pragma once
// Base of every network client: reports a job's progress on the main
// window's status line and progress bar (silently when there is no main
// window) and turns WinSock error numbers into texts.

#include <cstddef>
#include <string>

namespace tarvik {

class ClanDocument;
class MainFrameLink;

class NetworkJob {
public:
    NetworkJob() = default;
    virtual ~NetworkJob() = default;

    // Shows text on the status line and advances the bar one step, so every
    // call counts as a step, even with an empty text.
    void ShowStatus(std::string text);
    // Empties the status line and puts the bar back to 0.
    void ClearStatus();
    // Bar range becomes 0..steps.
    void SetStepCount(unsigned steps);
    // Moves the bar to m_nFinalStep.
    void ShowFinalStep();
    // Ends a running list refresh (unchecks "Refresh").
    void EndRefresh();

    MainFrameLink* MainFrame() const;
    ClanDocument* ActiveDocument() const;

    // Text for a WinSock error number. Known codes give the table's constant
    // text; any other code gives "error <code>" in a buffer private to the
    // calling thread, overwritten by the next such call on that thread.
    static const char* ErrorText(unsigned code);
    // Same text copied into buffer (size bytes, always terminated, cut when
    // too small); returns buffer.
    static char* ErrorText(unsigned code, char* buffer, std::size_t size);

    // Report of a failed socket step: with a tag, composes "<tag>: <text>"
    // and logs it on stderr; then clears the status line and bar. Returns the
    // composed line (empty without a tag).
    std::string ReportError(const char* tag, int code);

    int m_nFinalStep = 0;
};

// The short pauses a job makes between its steps (none for ms <= 0), so
// the user can see the last step before the status line is cleared.
void Pause(int ms);

} // namespace tarvik
