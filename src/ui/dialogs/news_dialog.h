#pragma once
// The daily news: NewsDialog ("Tarvik Daily News") shows the news text with a
// "Done Reading" button. StartDailyNews fetches the news with the finger
// client on a worker thread and then shows the dialog (or the failure
// message) on the GUI thread; the window stays usable meanwhile, and every
// request gets its own dialog.
//
// Entry point for the window: StartDailyNews ("Daily News" in the Help menu).

#include <QDialog>

#include <functional>
#include <string>

class QPlainTextEdit;

namespace tarvik::ui {

class NewsDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewsDialog(const std::string& news, QWidget* parent = nullptr);
    QString NewsText() const;

private:
    QPlainTextEdit* m_text;
};

inline constexpr const char* kNewsFailed = "Master, I failed to retrieve Tarvik News for you.";

// Starts one news request and returns at once. parent is the news dialog's
// parent (it may be destroyed meanwhile; the dialog then has none). shown,
// when given, runs on the GUI thread with the dialog (nullptr after a
// failure) once the request has ended.
void StartDailyNews(QWidget* parent, std::function<void(NewsDialog*)> shown = {});

} // namespace tarvik::ui
