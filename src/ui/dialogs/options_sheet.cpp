/*
 * Builds a tabbed sheet from a clan document and the stored settings, and writes everything back
 * in one pass on Ok. The constructor fills the widgets page by page, in the order of the Page
 * enum, because tab indexes follow the order of the addTab calls. Edits then live in the widgets
 * until accept runs Validate and, if that succeeds, Apply. OnTabChanged notes when the QuakeWorld
 * page is shown; until then Validate and Apply leave that page's fields alone. Cancel drops the
 * widgets' contents.
 */
#include "ui/dialogs/options_sheet.h"

#include "data/buddy_list.h"
#include "platform/user_interface.h"
#include "refresh/auto_refresh_settings.h"
#include "ui/dialogs/colour_combo_box.h"
#include "ui/dialogs/dialog_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace tarvik::ui {

namespace {

// The flag is an int and any nonzero value shows as ticked. Apply writes back 1 or 0, so a stored
// 2 becomes 1 once the page has been shown and Ok pressed.
QCheckBox* Check(const char* objectName, const char* text, int value)
{
    auto* box = new QCheckBox(QString::fromLatin1(text));
    box->setObjectName(QString::fromLatin1(objectName));
    box->setChecked(value != 0);
    return box;
}

// Adds "label  field" as the next row of grid.
void Row(QGridLayout* grid, const char* label, QWidget* field, QWidget* extra = nullptr)
{
    // The row is read once, before the label goes in, because adding a widget enlarges the grid;
    // asking again for the field would put it one row below its label.
    const int row = grid->rowCount();
    // A drop-down list would otherwise be named after its current item.
    if (qobject_cast<QComboBox*>(field))
        field->setAccessibleName(QString::fromLatin1(label));
    grid->addWidget(BuddyLabel(QString::fromLatin1(label), field), row, 0);
    grid->addWidget(field, row, 1);
    if (extra)
        grid->addWidget(extra, row, 2);
}

QLabel* Hint(const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setTextFormat(Qt::PlainText);
    label->setEnabled(false);
    return label;
}

// A whole number in 0..max, or -1.
long long WholeNumber(const QString& text, long long max)
{
    const QString t = text.trimmed();
    // Ten characters bound the value at 9999999999, which fits a long long, so the conversion
    // cannot overflow, and they still leave room for the largest int, 2147483647. Leading zeros
    // count too: ten characters ending in 60 give 60, eleven give -1.
    if (t.isEmpty() || t.size() > 10)
        return -1;
    // Only ASCII digits pass, so a sign, a decimal point or an inner space gives -1. That keeps -1
    // free as the failure value: "-5" ends here and is not read as a number.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    const long long value = t.toLongLong();
    return value <= max ? value : -1;
}

// The editor shows plain line feeds; the clan file keeps CR LF line ends.
QString ForEditor(const std::string& text)
{
    return ToQt(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Turns "a\nb" into "a\r\nb". Every line feed gains a carriage return, so text that already has CR
// LF ends would get a second one; pass only text taken from the editor.
std::string FromEditor(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQt(t);
}

} // namespace

// "/quake//" becomes "/quake". The size test keeps a lone "/" and also stops back() from being
// called on an empty string.
std::string DirectoryText(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// The game options are copied and the network settings loaded before any page is built, since the
// page builders read those members. The document is held by reference and must outlive the sheet.
OptionsSheet::OptionsSheet(ClanDocument& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_gameOption(doc.m_gameOption), m_network(NetworkSettings::Load())
{
    setWindowTitle(QStringLiteral("Vuzu Zedide Options"));
    m_tabs = new QTabWidget;
    // Every page's tab stays in sight.
    m_tabs->setUsesScrollButtons(false);
    BuildAdminPage();
    BuildDirectoriesPage();
    BuildPlayerPage();
    BuildCustomPage();
    BuildQuakeWorldPage();
    BuildNetworkPage();
    BuildBuddiesPage();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionsSheet::reject);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);

    m_tabs->setCurrentIndex(PAGE_DIRECTORIES);
    m_lastTab = PAGE_DIRECTORIES;
    // Connected last, because adding the first tab and choosing the start page both emit
    // currentChanged. OnTabChanged therefore sees only later switches, with m_lastTab already set.
    connect(m_tabs, &QTabWidget::currentChanged, this, &OptionsSheet::OnTabChanged);
}

void OptionsSheet::BuildAdminPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // The user name belongs to the player record inside the document, while the email is read from
    // the document itself and copied into the player by Apply.
    m_realName = Field("userName", m_doc.m_player.m_strRealName);
    m_email = Field("email", m_doc.m_strEmail);
    m_smtpHost = Field("smtpHost", m_doc.m_strSmtpHost);
    m_clanName = Field("clanName", m_doc.m_strClanName);
    m_clanWeb = Field("clanWeb", m_doc.m_strClanWeb);
    Row(grid, "User Name", m_realName);
    Row(grid, "Email", m_email);
    Row(grid, "SMTP Host", m_smtpHost);
    Row(grid, "Clan Name", m_clanName);
    Row(grid, "Clan Web", m_clanWeb);
    // The stretch goes to the empty row after the last field, so spare height gathers at the
    // bottom and the rows stay together.
    grid->setRowStretch(grid->rowCount(), 1);
    m_tabs->addTab(page, QStringLiteral("Admin Settings"));
}

void OptionsSheet::BuildDirectoriesPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    m_quakeDir = Field("quakeDir", m_doc.m_strQuakeDir);
    auto* quakeBrowse = new QPushButton(QStringLiteral("Browse Dir"));
    quakeBrowse->setObjectName(QStringLiteral("quakeBrowse"));
    quakeBrowse->setAccessibleDescription(QStringLiteral("Choose the Quake directory"));
    // Push buttons in a QDialog are auto-default unless told otherwise; with that off, Ok remains
    // the default button even while this one has the focus.
    quakeBrowse->setAutoDefault(false);
    m_quakeCommand = Field("quakeCommand", m_doc.m_strQuakeCommand);
    m_qwCommand = Field("qwCommand", m_doc.m_strQWCommand);
    m_hexenDir = Field("hexenDir", m_doc.m_strHexenDir);
    auto* hexenBrowse = new QPushButton(QStringLiteral("Browse Dir"));
    hexenBrowse->setObjectName(QStringLiteral("hexenBrowse"));
    hexenBrowse->setAccessibleDescription(QStringLiteral("Choose the Hexen II directory"));
    hexenBrowse->setAutoDefault(false);
    m_hexenCommand = Field("hexenCommand", m_doc.m_strHexenCommand);
    Row(grid, "Quake Directory", m_quakeDir, quakeBrowse);
    Row(grid, "Quake Command", m_quakeCommand);
    Row(grid, "QuakeWorld Command", m_qwCommand);
    Row(grid, "Hexen II Directory", m_hexenDir, hexenBrowse);
    Row(grid, "Hexen II Command", m_hexenCommand);
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnMinimumWidth(1, 300);
    connect(quakeBrowse, &QPushButton::clicked, this, [this] { ChooseFolder(m_quakeDir, "Choose Quake Directory"); });
    connect(hexenBrowse, &QPushButton::clicked, this, [this] { ChooseFolder(m_hexenDir, "Choose HexenII Directory"); });
    m_tabs->addTab(page, QStringLiteral("Game Directorys"));
}

void OptionsSheet::BuildPlayerPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const ClanMember& player = m_doc.m_player;
    m_playerName = Field("playerName", player.m_strName);
    m_topColor = new ColourComboBox;
    m_topColor->setObjectName(QStringLiteral("topColor"));
    m_topColor->FillStandardColours();
    // The position in the list is the colour number. A stored number past the end selects -1, no
    // entry, and Apply then skips it: in a list of 14 entries, say, 13 selects the last one and 14
    // selects none.
    m_topColor->setCurrentIndex(player.m_nTopColor < m_topColor->count() ? player.m_nTopColor : -1);
    m_bottomColor = new ColourComboBox;
    m_bottomColor->setObjectName(QStringLiteral("bottomColor"));
    m_bottomColor->FillStandardColours();
    m_bottomColor->setCurrentIndex(player.m_nBottomColor < m_bottomColor->count() ? player.m_nBottomColor : -1);
    for (ColourComboBox* box : {m_topColor, m_bottomColor})
        box->setMaximumWidth(160);
    m_skin = Field("skin", player.m_strSkin);
    Row(grid, "Name", m_playerName);
    Row(grid, "Top Color", m_topColor);
    Row(grid, "Bottom Color", m_bottomColor);
    Row(grid, "Skin", m_skin);
    grid->setRowStretch(grid->rowCount(), 1);
    m_tabs->addTab(page, QStringLiteral("Player Record"));
}

void OptionsSheet::BuildCustomPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Additional Custom Configurations"));
    auto* inner = new QVBoxLayout(group);
    m_custom = new QPlainTextEdit;
    m_custom->setObjectName(QStringLiteral("customConfig"));
    m_custom->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Enter starts a new line; Tab still moves on to the next control.
    m_custom->setTabChangesFocus(true);
    m_custom->setAccessibleName(QStringLiteral("Additional Custom Configurations"));
    // Keeps the text in its displayed form, so that Apply compares like with like. Against the
    // stored text, a mere CR LF would look like an edit.
    m_customShown = ForEditor(m_gameOption.m_strCustomConfig);
    m_custom->setPlainText(m_customShown);
    inner->addWidget(m_custom);
    inner->addWidget(Hint("Example: Bind M \"Impulse 8\""));
    inner->addWidget(Hint("Bind T \"Messagemode2\""));
    layout->addWidget(group);
    m_tabs->addTab(page, QStringLiteral("Custom Config"));
}

void OptionsSheet::BuildQuakeWorldPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    m_rate = Field("rate", std::to_string(m_gameOption.m_nRate));
    m_pushLatency = Field("pushLatency", std::to_string(m_gameOption.m_nPushLatency));
    m_password = Field("password", m_gameOption.m_strPassword);
    m_password->setEchoMode(QLineEdit::Password);
    Row(grid, "Rate", m_rate, Hint("Modem 2500, ISDN 5000"));
    Row(grid, "PushLatency (Default - 60)", m_pushLatency, Hint("= - Server Ping"));
    Row(grid, "Password", m_password);
    m_noSkin = Check("noSkin", "Do NOT Download Skin", m_gameOption.m_bNoSkin);
    m_showEmail = Check("showEmail", "Show Email Address", m_gameOption.m_bShowEmail);
    m_spectator = Check("spectator", "Join as an spectator", m_gameOption.m_bSpectator);
    m_noDelta = Check("noDelta", "/CL_NODELTA ", m_gameOption.m_bNoDelta);
    m_playerPredict = Check("playerPredict", "/CL_PLAYERPREDICT", m_gameOption.m_bPlayerPredict);
    m_netGraph = Check("netGraph", "Show NetGraph", m_gameOption.m_bNetGraph);
    for (QCheckBox* box : {m_noSkin, m_showEmail, m_spectator, m_noDelta, m_playerPredict, m_netGraph})
        grid->addWidget(box, grid->rowCount(), 0, 1, 3);
    grid->setRowStretch(grid->rowCount(), 1);
    m_tabs->addTab(page, QStringLiteral("Quake World Settings"));
}

void OptionsSheet::BuildNetworkPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* refresh = new QGroupBox(QStringLiteral("Refresh"));
    auto* refreshGrid = new QGridLayout(refresh);
    m_refreshMode = new QComboBox;
    m_refreshMode->setObjectName(QStringLiteral("refreshMode"));
    m_refreshMode->addItem(QStringLiteral("Many servers at once"));
    m_refreshMode->addItem(QStringLiteral("One server at a time"));
    // Index 0 means many at once and index 1 one at a time. The lambda below and Apply test these
    // same positions, so the items cannot be reordered alone.
    m_refreshMode->setCurrentIndex(m_network.oneAtATime ? 1 : 0);
    m_inFlight = new QSpinBox;
    m_inFlight->setObjectName(QStringLiteral("inFlight"));
    // The range comes before the value, because a spin box clamps to its current range, at first 0
    // to 99: a stored 200 set too early would be cut to 99.
    m_inFlight->setRange(NetworkSettings::kMinInFlight, NetworkSettings::kMaxInFlight);
    m_inFlight->setValue(m_network.inFlight);
    m_packetsPerSecond = new QSpinBox;
    m_packetsPerSecond->setObjectName(QStringLiteral("packetsPerSecond"));
    m_packetsPerSecond->setRange(NetworkSettings::kMinPacketsPerSecond, NetworkSettings::kMaxPacketsPerSecond);
    m_packetsPerSecond->setValue(m_network.packetsPerSecond);
    Row(refreshGrid, "Refresh mode", m_refreshMode);
    Row(refreshGrid, "Servers asked at once", m_inFlight);
    Row(refreshGrid, "Packets per second", m_packetsPerSecond);
    // The numbers only matter when many servers are asked at once.
    m_inFlight->setEnabled(!m_network.oneAtATime);
    m_packetsPerSecond->setEnabled(!m_network.oneAtATime);
    // The index was set before this connection existed, so no signal fired for it; the two calls
    // above set the starting state and this lambda keeps it in step.
    connect(m_refreshMode, &QComboBox::currentIndexChanged, m_inFlight, [this](int index) {
        m_inFlight->setEnabled(index == 0);
        m_packetsPerSecond->setEnabled(index == 0);
    });
    const AutoRefreshSettings autoRefresh = AutoRefreshSettings::Load();
    m_autoRefresh = new QCheckBox(QStringLiteral("Refresh the shown list on its own"));
    m_autoRefresh->setObjectName(QStringLiteral("autoRefresh"));
    m_autoRefresh->setChecked(autoRefresh.enabled);
    m_autoRefreshSeconds = new QSpinBox;
    m_autoRefreshSeconds->setObjectName(QStringLiteral("autoRefreshSeconds"));
    m_autoRefreshSeconds->setRange(AutoRefreshSettings::kMinSeconds, AutoRefreshSettings::kMaxSeconds);
    m_autoRefreshSeconds->setSuffix(QStringLiteral(" s"));
    m_autoRefreshSeconds->setValue(autoRefresh.seconds);
    m_autoRefreshSeconds->setEnabled(autoRefresh.enabled);
    // Disabling the box only blocks editing. Apply still stores its value, so the interval
    // survives switching auto-refresh off.
    connect(m_autoRefresh, &QCheckBox::toggled, m_autoRefreshSeconds, &QSpinBox::setEnabled);
    refreshGrid->addWidget(m_autoRefresh, refreshGrid->rowCount(), 0, 1, 2);
    Row(refreshGrid, "Auto-refresh every", m_autoRefreshSeconds);
    layout->addWidget(refresh);

    auto* lists = new QGroupBox(QStringLiteral("Server list sources"));
    auto* listGrid = new QGridLayout(lists);
    m_listFileHost = Field("listFileHost", m_network.listFileHost);
    m_quakeListHost = Field("quakeListHost", m_network.quakeListHost);
    m_qwListHost = Field("quakeWorldListHost", m_network.quakeWorldListHost);
    Row(listGrid, "Server list file host", m_listFileHost);
    Row(listGrid, "Quake list host", m_quakeListHost);
    Row(listGrid, "QuakeWorld list host", m_qwListHost);
    layout->addWidget(lists);

    auto* news = new QGroupBox(QStringLiteral("Daily News"));
    auto* newsGrid = new QGridLayout(news);
    m_newsHost = Field("newsHost", m_network.newsHost);
    m_newsAccount = Field("newsAccount", m_network.newsAccount);
    Row(newsGrid, "News host", m_newsHost);
    Row(newsGrid, "News account", m_newsAccount);
    layout->addWidget(news);

    auto* reports = new QGroupBox(QStringLiteral("Problem and idea reports"));
    auto* reportGrid = new QGridLayout(reports);
    m_report1 = Field("reportAddress1", m_network.reportAddresses[0]);
    m_report2 = Field("reportAddress2", m_network.reportAddresses[1]);
    Row(reportGrid, "First report address", m_report1);
    Row(reportGrid, "Second report address", m_report2);
    layout->addWidget(reports);
    layout->addStretch(1);
    m_tabs->addTab(page, QStringLiteral("Network"));
}

void OptionsSheet::BuildBuddiesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QStringLiteral("Buddies: one name per line; * stands for any letters "
                                            "(\"*tk*\" finds every name holding tk). Case does not count. "
                                            "The clan's members are buddies too."));
    label->setWordWrap(true);
    m_buddies = new QPlainTextEdit;
    m_buddies->setObjectName(QStringLiteral("buddies"));
    m_buddies->setAccessibleName(QStringLiteral("Buddies"));
    m_buddies->setTabChangesFocus(true);
    // The buddies come through BuddyList::Load and not from m_doc; on Ok the whole text is parsed
    // again and saved as the new list.
    m_buddies->setPlainText(QString::fromUtf8(BuddyList::Load().ToText()));
    label->setBuddy(m_buddies);
    layout->addWidget(label);
    layout->addWidget(m_buddies, 1);
    m_tabs->addTab(page, QStringLiteral("Buddies"));
}

void OptionsSheet::ChooseFolder(QLineEdit* field, const char* title)
{
    // No result or an empty path leaves the field as it is. A chosen folder changes only the
    // field; the document gets it in Apply.
    const auto chosen = UI().AskFolder(title, FromQt(field->text()));
    if (chosen && !chosen->empty())
        field->setText(ToQt(DirectoryText(*chosen)));
}

void OptionsSheet::OnTabChanged(int index)
{
    // Validate switches tabs itself, which enters this slot again; the flag makes that nested call
    // do nothing.
    if (m_switchingBack)
        return;
    // The flag is never cleared: after one visit the page's fields are checked and read back even
    // if untouched.
    if (index == PAGE_QUAKEWORLD)
        m_qwShown = true;
    // Leaving the QuakeWorld page checks its numbers, as OK does.
    if (m_lastTab == PAGE_QUAKEWORLD && index != PAGE_QUAKEWORLD && !Validate())
        return;
    // Reached only when the switch stands. With Rate "abc" and a click on Network, index 5 arrives
    // while m_lastTab is 4; Validate fails, returns the sheet to tab 4, and 5 is not recorded.
    m_lastTab = index;
}

bool OptionsSheet::Validate()
{
    // Apply does not read the fields of a page that was never shown, so a stored number outside
    // the limits does not block Ok.
    if (!m_qwShown)
        return true;
    QLineEdit* bad = nullptr;
    const char* text = nullptr;
    // Rate is tested first, and only the first bad field is reported. Its limit is the largest int
    // because Apply casts to int: 2147483647 passes and 2147483648 does not.
    if (WholeNumber(m_rate->text(), std::numeric_limits<int>::max()) < 0) {
        bad = m_rate;
        text = "Please enter a whole number of 0 or more for Rate.";
    } else if (WholeNumber(m_pushLatency->text(), 9999) < 0) {
        bad = m_pushLatency;
        text = "Please enter a whole number between 0 and 9999 for PushLatency.";
    }
    if (!bad)
        return true;
    UI().MessageBox(text, "Vuzu Zedide Options", MB_OK | MB_ICONWARNING);
    m_switchingBack = true;
    // After a click on another tab this undoes the switch; when Ok was pressed on this page it
    // changes nothing. It has to come before setFocus, as a field on a hidden page cannot take the
    // focus at once.
    m_tabs->setCurrentIndex(PAGE_QUAKEWORLD);
    m_switchingBack = false;
    m_lastTab = PAGE_QUAKEWORLD;
    bad->setFocus(Qt::OtherFocusReason);
    bad->selectAll();
    return false;
}

void OptionsSheet::accept()
{
    // A failed check keeps the sheet open. Apply relies on it: without the check, a bad number
    // would be stored as WholeNumber's -1.
    if (!Validate())
        return;
    Apply();
    QDialog::accept();
}

void OptionsSheet::Apply()
{
    m_doc.SetModifiedFlag(true);
    m_doc.m_player.m_strRealName = FromQt(m_realName->text());
    m_doc.m_strEmail = FromQt(m_email->text());
    m_doc.m_player.m_strEmail = m_doc.m_strEmail;
    m_doc.m_strSmtpHost = FromQt(m_smtpHost->text());
    m_doc.m_strClanName = FromQt(m_clanName->text());
    m_doc.m_strClanWeb = FromQt(m_clanWeb->text());

    m_doc.m_strQuakeDir = FromQt(m_quakeDir->text());
    m_doc.m_strQuakeCommand = FromQt(m_quakeCommand->text());
    m_doc.m_strQWCommand = FromQt(m_qwCommand->text());
    m_doc.m_strHexenDir = FromQt(m_hexenDir->text());
    m_doc.m_strHexenCommand = FromQt(m_hexenCommand->text());

    m_doc.m_player.m_strName = FromQt(m_playerName->text());
    // A stored colour the list does not offer stays as it was.
    if (m_topColor->currentIndex() >= 0)
        m_doc.m_player.m_nTopColor = m_topColor->currentIndex();
    if (m_bottomColor->currentIndex() >= 0)
        m_doc.m_player.m_nBottomColor = m_bottomColor->currentIndex();
    m_doc.m_player.m_strSkin = FromQt(m_skin->text());

    // Starts from the copy made when the sheet opened, so a QuakeWorld page that was never shown
    // hands its options back unchanged.
    GameOption option = m_gameOption;
    if (m_qwShown) {
        option.m_nRate = int(WholeNumber(m_rate->text(), std::numeric_limits<int>::max()));
        option.m_nPushLatency = int(WholeNumber(m_pushLatency->text(), 9999));
        option.m_strPassword = FromQt(m_password->text());
        option.m_bNoSkin = m_noSkin->isChecked() ? 1 : 0;
        option.m_bShowEmail = m_showEmail->isChecked() ? 1 : 0;
        option.m_bSpectator = m_spectator->isChecked() ? 1 : 0;
        option.m_bNoDelta = m_noDelta->isChecked() ? 1 : 0;
        option.m_bPlayerPredict = m_playerPredict->isChecked() ? 1 : 0;
        option.m_bNetGraph = m_netGraph->isChecked() ? 1 : 0;
    }
    // The whole structure goes in first and carries the old custom text. An edited text has to be
    // set afterwards, or this assignment would overwrite it.
    m_doc.m_gameOption = option;
    // An untouched text keeps its stored bytes, whatever its line ends.
    const QString custom = m_custom->toPlainText();
    if (custom != m_customShown)
        m_doc.m_gameOption.m_strCustomConfig = FromEditor(custom);

    // Built afresh and not copied from m_network, so every setting needs its own line here; one
    // left out would be stored with whatever a new NetworkSettings holds. Hosts, account and
    // addresses are trimmed, so a pasted space does not become part of them.
    NetworkSettings network;
    network.oneAtATime = m_refreshMode->currentIndex() == 1;
    network.inFlight = m_inFlight->value();
    network.packetsPerSecond = m_packetsPerSecond->value();
    network.listFileHost = FromQt(m_listFileHost->text().trimmed());
    network.quakeListHost = FromQt(m_quakeListHost->text().trimmed());
    network.quakeWorldListHost = FromQt(m_qwListHost->text().trimmed());
    network.newsHost = FromQt(m_newsHost->text().trimmed());
    network.newsAccount = FromQt(m_newsAccount->text().trimmed());
    network.reportAddresses = {FromQt(m_report1->text().trimmed()), FromQt(m_report2->text().trimmed())};
    network.Store();
    AutoRefreshSettings{m_autoRefresh->isChecked(), m_autoRefreshSeconds->value()}.Store();
    BuddyList::FromText(m_buddies->toPlainText().toStdString()).Save();
}

// The sheet lives on the stack and exec blocks until it closes. By the time it returns Accepted,
// accept has already applied all values.
bool EditOptions(ClanDocument& doc, QWidget* parent)
{
    OptionsSheet sheet(doc, parent);
    return sheet.exec() == QDialog::Accepted;
}

} // namespace tarvik::ui
