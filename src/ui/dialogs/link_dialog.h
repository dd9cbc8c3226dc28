#pragma once
// The dialog that creates and edits a web link ("Property Page").

#include "data/clan_link.h"
#include "ui/dialogs/record_page.h"

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvik::ui {

class LinkPage : public RecordPage {
    Q_OBJECT
public:
    explicit LinkPage(const ClanLink& link, QWidget* parent = nullptr);
    ClanLink Result(ClanLink link) const;
    // "Launch Web": opens the address now in the "Link" field.
    void LaunchWeb();

private:
    QLineEdit *m_name, *m_url;
};

inline constexpr const char* kLinkSheetTitle = "Clan Link Bookmark";

// Shows the sheet modally; true (and the record edited) on OK.
bool EditLink(ClanLink& link, QWidget* parent);

} // namespace tarvik::ui
