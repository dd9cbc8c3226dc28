/*
 * Shows a ClanMember as a form and writes the form back when the user accepts it. EditMember
 * drives this: the MemberPage constructor fills the widgets from the record, the RecordSheet runs
 * modally, and Result puts the widget texts into a copy that replaces the caller's record. A
 * cancelled sheet leaves the record as it was.
 */
#include "ui/dialogs/member_dialog.h"

#include "ui/dialogs/dialog_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

namespace tarvik::ui {

MemberPage::MemberPage(const ClanMember& member, QWidget* parent) : RecordPage(parent)
{
    QGridLayout* grid = Group(this, "Quake Player Profile");
    m_name = Field("nicName", member.m_strName);
    m_realName = Field("realName", member.m_strRealName);
    m_email = Field("email", member.m_strEmail);
    m_rank = Field("rank", member.m_strRank);
    m_connection = Choice("connection", {"ATM", "ISDN", "Modem", "T1"}, member.m_strConnection);
    m_webUrl = Field("webUrl", member.m_strWebUrl);
    m_comment = Field("comment", member.m_strComment);
    Row(grid, 0, 0, "Nic Name", m_name);
    Row(grid, 1, 0, "Real Name", m_realName);
    Row(grid, 2, 0, "Email", m_email);
    Row(grid, 3, 0, "Rank", m_rank);
    Row(grid, 4, 0, "Connection Type", m_connection);
    Row(grid, 5, 0, "Web URL", m_webUrl);
    Row(grid, 6, 0, "Comment", m_comment);
    grid->setColumnMinimumWidth(1, 260);
}

// Takes the member by value and overwrites just what the page shows, so other data in the record
// passes through. A new field needs a line here as well as in the constructor, or its edits are
// lost.
ClanMember MemberPage::Result(ClanMember member) const
{
    member.m_strName = FromQt(m_name->text());
    member.m_strRealName = FromQt(m_realName->text());
    member.m_strEmail = FromQt(m_email->text());
    member.m_strRank = FromQt(m_rank->text());
    member.m_strConnection = FromQt(m_connection->currentText());
    member.m_strWebUrl = FromQt(m_webUrl->text());
    member.m_strComment = FromQt(m_comment->text());
    return member;
}

bool EditMember(ClanMember& member, QWidget* parent)
{
    auto* page = new MemberPage(member);
    RecordSheet sheet(QString::fromLatin1(kMemberSheetTitle), page, QStringLiteral("MemberPage"), parent);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    // The page is read while the sheet that shows it is still in scope.
    member = page->Result(member);
    return true;
}

} // namespace tarvik::ui
