#pragma once
// OptionsSheet: the options sheet "Vuzu Zedide Options". Five pages edit
// fields of the clan document ("Admin Settings", "Game Directorys", "Player
// Record", "Custom Config", "Quake World Settings"); a sixth, "Network",
// edits the settings-store values of network_settings.h. Nothing is applied
// before OK; OK marks the document modified and copies every page back.
//
// Entry point for the window: EditOptions (command "Options", Ctrl+T, and
// the control pad's "Options" button).

#include "data/clan_document.h"
#include "ui/dialogs/network_settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

namespace tarvik::ui {

class ColourComboBox;

class OptionsSheet : public QDialog {
    Q_OBJECT
public:
    // Page indexes.
    enum Page {
        PAGE_ADMIN = 0,
        PAGE_DIRECTORIES = 1,
        PAGE_PLAYER = 2,
        PAGE_CUSTOM = 3,
        PAGE_QUAKEWORLD = 4,
        PAGE_NETWORK = 5,
        PAGE_BUDDIES = 6
    };

    // Copies the document's values (and the network settings) into the pages
    // and opens on "Game Directorys".
    OptionsSheet(ClanDocument& doc, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    // True once the QuakeWorld page has been shown: only then are its
    // controls read back on OK.
    bool QuakeWorldPageShown() const { return m_qwShown; }
    // Checks rate and push latency; on a bad entry tells the user, shows the
    // QuakeWorld page with the focus in the field and returns false.
    bool Validate();

public slots:
    // OK: validates, then applies to the document and the settings store.
    void accept() override;

private:
    void BuildAdminPage();
    void BuildDirectoriesPage();
    void BuildPlayerPage();
    void BuildCustomPage();
    void BuildQuakeWorldPage();
    void BuildNetworkPage();
    void BuildBuddiesPage();
    void ChooseFolder(QLineEdit* field, const char* title);
    void OnTabChanged(int index);
    void Apply();

    ClanDocument& m_doc;
    GameOption m_gameOption; // the QuakeWorld page's copy
    QString m_customShown; // the custom text as first shown
    NetworkSettings m_network;
    QTabWidget* m_tabs = nullptr;
    int m_lastTab = PAGE_DIRECTORIES;
    bool m_qwShown = false;
    bool m_switchingBack = false;

    QLineEdit *m_realName = nullptr, *m_email = nullptr, *m_smtpHost = nullptr, *m_clanName = nullptr,
              *m_clanWeb = nullptr;
    QLineEdit *m_quakeDir = nullptr, *m_quakeCommand = nullptr, *m_qwCommand = nullptr, *m_hexenDir = nullptr,
              *m_hexenCommand = nullptr;
    QLineEdit *m_playerName = nullptr, *m_skin = nullptr;
    ColourComboBox *m_topColor = nullptr, *m_bottomColor = nullptr;
    QPlainTextEdit* m_custom = nullptr;
    QLineEdit *m_rate = nullptr, *m_pushLatency = nullptr, *m_password = nullptr;
    QCheckBox *m_noSkin = nullptr, *m_showEmail = nullptr, *m_spectator = nullptr, *m_noDelta = nullptr,
              *m_playerPredict = nullptr, *m_netGraph = nullptr;
    QComboBox* m_refreshMode = nullptr;
    QSpinBox* m_inFlight = nullptr;
    QSpinBox* m_packetsPerSecond = nullptr;
    QCheckBox* m_autoRefresh = nullptr;
    QSpinBox* m_autoRefreshSeconds = nullptr;
    QPlainTextEdit* m_buddies = nullptr;
    QLineEdit *m_listFileHost = nullptr, *m_quakeListHost = nullptr, *m_qwListHost = nullptr, *m_newsHost = nullptr,
              *m_newsAccount = nullptr, *m_report1 = nullptr, *m_report2 = nullptr;
};

// Shows the options sheet modally for doc. Returns true when it ended with
// OK (the document is then marked modified and holds the new values).
bool EditOptions(ClanDocument& doc, QWidget* parent);

// A folder path as the directory fields keep it: without a trailing
// separator, except for the root folder itself.
std::string DirectoryText(std::string path);

} // namespace tarvik::ui
