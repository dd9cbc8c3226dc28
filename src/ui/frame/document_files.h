#pragma once
// New, Open, Save and Save As of the clan document, with the save-changes
// question. The window tells it what to do around a change through hooks.

#include <QString>

#include <functional>

class QWidget;

namespace tarvik {
class ClanDocument;
}

namespace tarvik::ui {

class DocumentFiles {
public:
    struct Hooks {
        std::function<void()> beforeChange; // stop work on the old document
        std::function<void()> afterChange; // the views start again on the new one
        std::function<void()> pathChanged; // the title and the recent files follow
        std::function<void()> alreadyOpen; // the file asked for is the open one
    };

    DocumentFiles(ClanDocument* doc, QWidget* window, Hooks hooks);

    bool Open(const QString& path);
    void New();
    bool Save();
    bool SaveAs();
    // Asks whether to save a modified document; false when cancelled.
    bool SaveModified();

    QString Path() const { return m_path; }
    // The file name, or "Untitled".
    QString DisplayName() const;

private:
    void Remember(const QString& path);

    ClanDocument* m_doc;
    QWidget* m_window;
    Hooks m_hooks;
    QString m_path;
};

} // namespace tarvik::ui
