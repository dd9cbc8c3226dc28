/*
 * Shows one clan war for editing and turns the fields back into a record. The constructor fills
 * the page, the sheet calls Validate on OK, and EditWar then takes Result while the page still
 * exists. Frag counts must be whole numbers that fit an int, and the game type is stored in
 * capitals.
 */
#include "ui/dialogs/war_dialog.h"

#include "platform/user_interface.h"
#include "ui/dialogs/dialog_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

namespace tarvik::ui {

WarPage::WarPage(const ClanWar& war, const std::string& clanName, QWidget* parent) : RecordPage(parent)
{
    QGridLayout* grid = Group(this, "Clan War Record");
    m_clan = Field("clan", clanName);
    m_homeFrags = Field("homeFrags", std::to_string(war.m_nHomeFrags));
    m_enemy = Field("enemyClan", war.m_strEnemy);
    m_enemyFrags = Field("enemyFrags", std::to_string(war.m_nEnemyFrags));
    m_gameType = Choice("gameType", {"CTF", "DM"}, war.m_strGameType);
    m_level = Field("level", war.m_strLevel);
    m_setting = Field("setting", war.m_strSetting);
    m_comment = Field("comment", war.m_strComment);
    // Each frag count is named after the clan it belongs to.
    Row(grid, 0, 0, "Clan", m_clan);
    Row(grid, 0, 2, "Frag count", m_homeFrags);
    // This must follow Row: both labels read "Frag count", and the explicit name tells the two
    // fields apart for screen readers.
    m_homeFrags->setAccessibleName(QStringLiteral("Frag count (Clan)"));
    Row(grid, 1, 0, "Enemy Clan", m_enemy);
    Row(grid, 1, 2, "Frag count", m_enemyFrags);
    m_enemyFrags->setAccessibleName(QStringLiteral("Frag count (Enemy Clan)"));
    Row(grid, 2, 0, "Game Type", m_gameType);
    Row(grid, 3, 0, "Level", m_level);
    Row(grid, 4, 0, "Setting", m_setting);
    Row(grid, 5, 0, "Comment", m_comment);
    // Row has put the field in column 1; adding it again moves it to span columns 1 to 3, as wide
    // as the clan and frag count pairs above.
    grid->addWidget(m_comment, 5, 1, 1, 3);
    for (QLineEdit* frags : {m_homeFrags, m_enemyFrags})
        frags->setMaximumWidth(80);
    grid->setColumnMinimumWidth(1, 200);
    // Typed game types come out in capitals.
    QLineEdit* typed = m_gameType->lineEdit();
    // textEdited fires for the user's typing but not for setText, so the handler does not call
    // itself. setText moves the cursor to the end, hence the saved position: typing "c" in front
    // of "TF" gives "CTF" with the cursor still at 1.
    connect(typed, &QLineEdit::textEdited, typed, [typed](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = typed->cursorPosition();
            typed->setText(upper);
            typed->setCursorPosition(cursor);
        }
    });
}

bool WarPage::Validate()
{
    // The home count is checked first and the first bad field ends the check, so one message
    // appears at a time. An empty field or "12a" is refused.
    for (QLineEdit* frags : {m_homeFrags, m_enemyFrags}) {
        if (!WholeNumber(frags->text())) {
            UI().MessageBox("Please enter a whole number for the frag count.", "Tarvik", MB_OK | MB_ICONWARNING);
            frags->setFocus(Qt::OtherFocusReason);
            frags->selectAll();
            return false;
        }
    }
    return true;
}

ClanWar WarPage::Result(ClanWar war) const
{
    // After a successful Validate the number is there; otherwise the record's old count stays.
    war.m_nHomeFrags = WholeNumber(m_homeFrags->text()).value_or(war.m_nHomeFrags);
    war.m_strEnemy = FromQt(m_enemy->text());
    war.m_nEnemyFrags = WholeNumber(m_enemyFrags->text()).value_or(war.m_nEnemyFrags);
    // Capitals are applied again because the initial value is set by code and so passes the typing
    // handler by: a stored "ctf" comes back as "CTF" even if the field was not touched.
    war.m_strGameType = FromQt(m_gameType->currentText().toUpper());
    war.m_strLevel = FromQt(m_level->text());
    war.m_strSetting = FromQt(m_setting->text());
    war.m_strComment = FromQt(m_comment->text());
    return war;
}

bool EditWar(ClanWar& war, const std::string& clanName, QWidget* parent)
{
    auto* page = new WarPage(war, clanName);
    RecordSheet sheet(QString::fromLatin1(kWarSheetTitle), page, QStringLiteral("Property Page"), parent);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    war = page->Result(war);
    return true;
}

} // namespace tarvik::ui
