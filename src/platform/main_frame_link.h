#pragma once
// The link from core code to the main window's status line and progress bar.
// The GUI registers its main frame; with nothing registered every operation
// is silent, as for a client that runs without a main window. The GUI's
// implementation carries calls from worker threads to the GUI thread itself
// (synchronously and in call order).

#include <string>

namespace tarvik {

class ClanDocument;

class MainFrameLink {
public:
    virtual ~MainFrameLink() = default;
    virtual void ShowStatus(const std::string& text) = 0; // also advances the bar one step
    virtual void ClearStatus() = 0; // empties the line, bar to 0
    virtual void SetStepCount(unsigned steps) = 0; // bar range 0..steps
    virtual void SetProgressPos(int pos) = 0;
    virtual void EndRefresh() = 0;
    virtual ClanDocument* ActiveDocument() = 0;
};

// The registered main frame, or nullptr.
MainFrameLink* MainFrame();
// Registers frame (nullptr unregisters). Returns the previous one.
MainFrameLink* RegisterMainFrame(MainFrameLink* frame);

} // namespace tarvik
