#pragma once
// The hunter: finds a player or a server by a piece of its name in every
// stored server list (no network traffic), through the document's
// FindServersWithPlayer / FindServersNamed, which fill the search results.
//
// HunterDialog is the one page "Tarvik's Hunter" of a title-less tabbed
// dialog: "Find" (an editable combo box with the sorted items "PLAYER" and
// "SERVER", typed letters turned to capitals, starting on "SERVER") and
// "Match String" ("Example: painkeep").

#include <QDialog>
#include <functional>
#include <string>

class QComboBox;
class QLineEdit;

namespace tarvik {
class ClanDocument;
}

namespace tarvik::ui {

class HunterDialog : public QDialog {
    Q_OBJECT
public:
    explicit HunterDialog(QWidget* parent = nullptr);

    std::string FindText() const;
    std::string MatchText() const;
    QComboBox* FindBox() const { return m_find; }
    QLineEdit* MatchEdit() const { return m_match; }

private:
    QComboBox* m_find;
    QLineEdit* m_match;
};

// The search after the dialog: nothing for an empty find text or match
// string; "Master, I can only understand SERVER and PLAYER." for another
// find text; "Master, Please be more specific." for a match string shorter
// than 2 characters (the search still runs); "Master, I could not find
// anything you wanted" when nothing was found. When something was found,
// showResults switches the window to the search results (view mode 4 and
// the fifth tab, without a notification). Returns the number found (0 also
// when the search did not run).
int RunHunterSearch(ClanDocument& doc, const std::string& find, const std::string& match,
                    const std::function<void()>& showResults);

// The "Search ...\tCtrl+F" command: the dialog (modal), then the search.
int HunterSearch(QWidget* parent, ClanDocument& doc, const std::function<void()>& showResults);

} // namespace tarvik::ui
