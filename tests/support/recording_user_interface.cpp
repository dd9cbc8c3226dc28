/*
 * Each override notes what the test may want to check, then answers at once without showing
 * anything. The questions with scripted replies all take them through Next, so a test fills the
 * queues before the code under test asks.
 */
#include "recording_user_interface.h"

namespace tarvik::test {

namespace {
// Takes the oldest reply off the queue, so each serves one question. T is deduced from both
// arguments, so the fallback must have exactly the queue's element type, hence int(IDOK).
template <class T>
T Next(std::deque<T>& q, T fallback)
{
    if (q.empty())
        return fallback;
    T v = q.front();
    q.pop_front();
    return v;
}
} // namespace

int RecordingUserInterface::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    messages.push_back({text, caption, flags});
    return Next(messageAnswers, int(IDOK));
}

std::optional<std::string> RecordingUserInterface::AskSaveFileName(const std::string&, const std::string& defaultName,
                                                                   const std::string&)
{
    saveRequests.push_back(defaultName);
    return Next(saveAnswers, std::optional<std::string>());
}

// Only answers; neither the title nor the start folder is recorded.
std::optional<std::string> RecordingUserInterface::AskFolder(const std::string&, const std::string&)
{
    return Next(folderAnswers, std::optional<std::string>());
}

std::optional<Credentials> RecordingUserInterface::AskCredentials(const std::string& url, const std::string&)
{
    credentialRequests.push_back(url);
    return Next(credentialAnswers, std::optional<Credentials>());
}

bool RecordingUserInterface::OpenUrl(const std::string& url)
{
    openedUrls.push_back(url);
    return true;
}

bool RecordingUserInterface::StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                                          const std::string& directory)
{
    // Recorded even when startSucceeds is false, so a test can check a failed start too.
    starts.push_back({program, arguments, directory});
    return startSucceeds;
}

std::vector<std::string> RecordingUserInterface::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const auto& m : messages)
        texts.push_back(m.text);
    return texts;
}

} // namespace tarvik::test
