#pragma once
// The dialog that creates and edits a clan war ("Property Page").

#include "data/clan_war.h"
#include "ui/dialogs/record_page.h"

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvik::ui {

class WarPage : public RecordPage {
    Q_OBJECT
public:
    // clanName is shown in "Clan" and never written back.
    WarPage(const ClanWar& war, const std::string& clanName, QWidget* parent = nullptr);
    bool Validate() override;
    // Call after Validate succeeded. The game type comes back in capitals.
    ClanWar Result(ClanWar war) const;

private:
    QLineEdit *m_clan, *m_homeFrags, *m_enemy, *m_enemyFrags, *m_level, *m_setting, *m_comment;
    QComboBox* m_gameType;
};

inline constexpr const char* kWarSheetTitle = "Clan War Record";

// Shows the sheet modally; true (and the record edited) on OK.
bool EditWar(ClanWar& war, const std::string& clanName, QWidget* parent);

} // namespace tarvik::ui
