#pragma once
// The dialog that creates and edits a clan member ("MemberPage").

#include "data/clan_member.h"
#include "ui/dialogs/record_page.h"

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvik::ui {

class MemberPage : public RecordPage {
    Q_OBJECT
public:
    explicit MemberPage(const ClanMember& member, QWidget* parent = nullptr);
    // member with every field of the page written into it.
    ClanMember Result(ClanMember member) const;

private:
    QLineEdit *m_name, *m_realName, *m_email, *m_rank, *m_webUrl, *m_comment;
    QComboBox* m_connection;
};

inline constexpr const char* kMemberSheetTitle = "Clan Member Record";

// Shows the sheet modally; true (and the record edited) on OK.
bool EditMember(ClanMember& member, QWidget* parent);

} // namespace tarvik::ui
