/*
 * Lets the user edit one ClanLink in a modal sheet and try its address on the way. EditLink builds
 * a LinkPage from the record, runs it in a RecordSheet and, once the sheet is accepted, merges the
 * page's texts into the caller's record; any other ending leaves that record untouched. LaunchWeb
 * takes the text in the field, so an address can be opened before it is accepted.
 */
#include "ui/dialogs/link_dialog.h"

#include "platform/user_interface.h"
#include "ui/dialogs/dialog_text.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik::ui {

LinkPage::LinkPage(const ClanLink& link, QWidget* parent) : RecordPage(parent)
{
    QGridLayout* grid = Group(this, "Web Infomration");
    m_name = Field("name", link.m_strName);
    m_url = Field("link", "http://");
    m_url->setText(ToQt(link.m_strUrl));
    auto* launch = new QPushButton(QStringLiteral("Launch Web"));
    launch->setObjectName(QStringLiteral("launchWeb"));
    // A push button in a dialog is auto-default unless told otherwise, and could then be the one
    // that Return presses.
    launch->setAutoDefault(false);
    Row(grid, 0, 0, "Name", m_name);
    Row(grid, 1, 0, "Link", m_url);
    grid->addWidget(launch, 2, 1, Qt::AlignLeft);
    grid->setColumnMinimumWidth(1, 300);
    connect(launch, &QPushButton::clicked, this, &LinkPage::LaunchWeb);
}

ClanLink LinkPage::Result(ClanLink link) const
{
    link.m_strName = FromQt(m_name->text());
    link.m_strUrl = FromQt(m_url->text());
    return link;
}

void LinkPage::LaunchWeb()
{
    UI().OpenUrl(FromQt(m_url->text()));
}

bool EditLink(ClanLink& link, QWidget* parent)
{
    auto* page = new LinkPage(link);
    RecordSheet sheet(QString::fromLatin1(kLinkSheetTitle), page, QStringLiteral("Property Page"), parent);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    link = page->Result(link);
    return true;
}

} // namespace tarvik::ui
