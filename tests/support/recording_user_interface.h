#pragma once
// A UserInterface for tests: records every call and answers from scripted
// replies. Install it for the life of a test with ScopedUserInterface.

#include "platform/user_interface.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tarvik::test {

class RecordingUserInterface : public UserInterface {
public:
    struct Message {
        std::string text;
        std::string caption;
        unsigned flags;
    };
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
        std::string directory;
    };

    // What was asked.
    std::vector<Message> messages;
    std::vector<std::string> saveRequests; // default names asked for
    std::vector<std::string> credentialRequests;
    std::vector<std::string> openedUrls;
    std::vector<Start> starts;
    int waitCursorDepth = 0;

    // Scripted replies (consumed in order; when empty: OK / cancel).
    std::deque<int> messageAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<std::optional<std::string>> folderAnswers;
    std::deque<std::optional<Credentials>> credentialAnswers;
    bool startSucceeds = true;

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    std::optional<std::string> AskSaveFileName(const std::string& defaultExtension, const std::string& defaultName,
                                               const std::string& filter) override;
    std::optional<std::string> AskFolder(const std::string& title, const std::string& start) override;
    std::optional<Credentials> AskCredentials(const std::string& url, const std::string& realm) override;
    void BeginWaitCursor() override { ++waitCursorDepth; }
    void EndWaitCursor() override { --waitCursorDepth; }
    bool OpenUrl(const std::string& url) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory) override;

    // The texts of all message boxes shown so far.
    std::vector<std::string> MessageTexts() const;
};

// Installs a RecordingUserInterface for the current scope.
class ScopedUserInterface {
public:
    ScopedUserInterface() : m_previous(SetUserInterface(&ui)) { }
    ~ScopedUserInterface() { SetUserInterface(m_previous); }
    RecordingUserInterface ui;

private:
    UserInterface* m_previous;
};

} // namespace tarvik::test
