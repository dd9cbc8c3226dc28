#pragma once
// Everything core code asks of the person at the screen: message boxes, file
// and folder choosers, the credential question, the wait cursor, opening a
// web address and starting a program. The GUI installs its Qt version; the
// command-line program prints; tests install a recording fake.

#include <optional>
#include <string>
#include <vector>

namespace tarvik {

// Message-box buttons and icons (combinable), and the answers.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum MessageBoxAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct Credentials {
    std::string user;
    std::string password;
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    virtual int MessageBox(const std::string& text, const std::string& caption = "Tarvik", unsigned flags = MB_OK) = 0;
    // Save-as chooser; nothing when cancelled.
    virtual std::optional<std::string> AskSaveFileName(const std::string& defaultExtension,
                                                       const std::string& defaultName, const std::string& filter) = 0;
    // Folder chooser; nothing when cancelled.
    virtual std::optional<std::string> AskFolder(const std::string& title, const std::string& start) = 0;
    // Credentials for a page that answered 401; nothing when cancelled.
    virtual std::optional<Credentials> AskCredentials(const std::string& url, const std::string& realm) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual bool OpenUrl(const std::string& url) = 0;
    // Starts program with arguments in directory, detached; does not wait.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& directory) = 0;
};

// The installed implementation; a console one until something else is set.
UserInterface& UI();
// Installs ui (not owned; nullptr restores the console one). Returns the
// previous one.
UserInterface* SetUserInterface(UserInterface* ui);

// Prints message boxes to stderr, answers every question with "cancel" and
// really starts programs. Used by tarvik-cli and as the default.
class ConsoleUserInterface : public UserInterface {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    std::optional<std::string> AskSaveFileName(const std::string&, const std::string&, const std::string&) override;
    std::optional<std::string> AskFolder(const std::string&, const std::string&) override;
    std::optional<Credentials> AskCredentials(const std::string&, const std::string&) override;
    void BeginWaitCursor() override { }
    void EndWaitCursor() override { }
    bool OpenUrl(const std::string& url) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory) override;
};

} // namespace tarvik
