#pragma once
// The window's answers to what core code asks of the user: message boxes,
// choosers, the credential question, the wait cursor, web addresses and
// starting the game. Safe to call from worker threads: every call runs on the
// GUI thread.

#include "platform/user_interface.h"

class QWidget;

namespace tarvik::ui {

class QtUserInterface : public UserInterface {
public:
    // Dialogs are centred on the parent's window when one is given.
    void SetParentWidget(QWidget* parent) { m_parent = parent; }

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    std::optional<std::string> AskSaveFileName(const std::string& defaultExtension, const std::string& defaultName,
                                               const std::string& filter) override;
    std::optional<std::string> AskFolder(const std::string& title, const std::string& start) override;
    std::optional<Credentials> AskCredentials(const std::string& url, const std::string& realm) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool OpenUrl(const std::string& url) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory) override;

private:
    QWidget* Parent() const;
    QWidget* m_parent = nullptr;
};

} // namespace tarvik::ui
