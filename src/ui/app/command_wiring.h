#pragma once
// Puts the window's commands in the frame: the panes below the main list,
// the hunter, the dialogs (options, record dialogs, messenger, reports,
// news), HTML pages, launching the game and the server-list downloads.

#include <memory>

namespace tarvik {
class CTarvikDoc;
}

namespace tarvik::ui {

class CMainFrame;
class ListDownloadJob;

// The commands of one frame. Destroy it before the document.
class CommandWiring {
public:
    CommandWiring(CMainFrame& frame, CTarvikDoc& doc);
    ~CommandWiring();
    ListDownloadJob& Downloads() { return *m_downloads; }

private:
    CMainFrame& m_frame;
    CTarvikDoc& m_doc;
    std::unique_ptr<ListDownloadJob> m_downloads;
};

} // namespace tarvik::ui
