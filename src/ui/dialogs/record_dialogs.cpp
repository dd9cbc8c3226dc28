#include "ui/dialogs/record_dialogs.h"

#include "data/categories.h"
#include "platform/user_interface.h"
#include "query/address_lookup.h"
#include "query/result_format.h"
#include "ui/dialogs/dialog_text.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

namespace tarvik::ui {

namespace {

// An editable drop-down with a sorted list of suggestions.
QComboBox* Choice(const char* objectName, const QStringList& items, const std::string& value)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(objectName));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    QStringList sorted = items;
    sorted.sort();
    box->addItems(sorted);
    box->setCurrentText(ToQt(value));
    box->lineEdit()->setText(ToQt(value));
    return box;
}

void Row(QGridLayout* grid, int row, int column, const char* label, QWidget* field)
{
    // A drop-down would otherwise be named after its current text.
    if (qobject_cast<QComboBox*>(field))
        field->setAccessibleName(QString::fromLatin1(label));
    grid->addWidget(BuddyLabel(QString::fromLatin1(label), field), row, column);
    grid->addWidget(field, row, column + 1);
}

// A group box holding a grid, inside the page.
QGridLayout* Group(RecordPage* page, const char* title)
{
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QString::fromLatin1(title));
    auto* grid = new QGridLayout(group);
    layout->addWidget(group);
    layout->addStretch(1);
    return grid;
}

// A whole number (optional sign) that fits an int.
std::optional<int> WholeNumber(const QString& text)
{
    const std::string t = FromQt(text.trimmed());
    if (t.empty())
        return std::nullopt;
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (std::size_t j = i; j < t.size(); ++j)
        if (t[j] < '0' || t[j] > '9')
            return std::nullopt;
    errno = 0;
    const long long value = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

} // namespace

// Member page

QPropClanMember::QPropClanMember(const ClanMember& member, QWidget* parent) : RecordPage(parent)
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

ClanMember QPropClanMember::Result(ClanMember member) const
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

// War page

QPropClanWar::QPropClanWar(const ClanWar& war, const std::string& clanName, QWidget* parent) : RecordPage(parent)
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
    m_homeFrags->setAccessibleName(QStringLiteral("Frag count (Clan)"));
    Row(grid, 1, 0, "Enemy Clan", m_enemy);
    Row(grid, 1, 2, "Frag count", m_enemyFrags);
    m_enemyFrags->setAccessibleName(QStringLiteral("Frag count (Enemy Clan)"));
    Row(grid, 2, 0, "Game Type", m_gameType);
    Row(grid, 3, 0, "Level", m_level);
    Row(grid, 4, 0, "Setting", m_setting);
    Row(grid, 5, 0, "Comment", m_comment);
    grid->addWidget(m_comment, 5, 1, 1, 3);
    for (QLineEdit* frags : {m_homeFrags, m_enemyFrags})
        frags->setMaximumWidth(80);
    grid->setColumnMinimumWidth(1, 200);
    // Typed game types come out in capitals.
    QLineEdit* typed = m_gameType->lineEdit();
    connect(typed, &QLineEdit::textEdited, typed, [typed](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = typed->cursorPosition();
            typed->setText(upper);
            typed->setCursorPosition(cursor);
        }
    });
}

bool QPropClanWar::Validate()
{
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

ClanWar QPropClanWar::Result(ClanWar war) const
{
    war.m_nHomeFrags = WholeNumber(m_homeFrags->text()).value_or(war.m_nHomeFrags);
    war.m_strEnemy = FromQt(m_enemy->text());
    war.m_nEnemyFrags = WholeNumber(m_enemyFrags->text()).value_or(war.m_nEnemyFrags);
    war.m_strGameType = FromQt(m_gameType->currentText().toUpper());
    war.m_strLevel = FromQt(m_level->text());
    war.m_strSetting = FromQt(m_setting->text());
    war.m_strComment = FromQt(m_comment->text());
    return war;
}

// Server page

QPropClanServer::QPropClanServer(const ClanServer& server, QWidget* parent) : RecordPage(parent)
{
    QGridLayout* grid = Group(this, "Server Information");
    m_name = Field("serverName", server.m_strName);
    m_address = Field("internetAddress", server.m_strAddress);
    m_getAddress = new QPushButton(QStringLiteral("Get Address by IP"));
    m_getAddress->setObjectName(QStringLiteral("getAddressByIp"));
    m_getAddress->setAutoDefault(false);
    auto* hint = new QLabel(QStringLiteral("Example: quake.example.com"));
    hint->setEnabled(false);
    m_port = Choice("port", {"26000", "27500"}, server.m_strPort);
    m_ip = Field("internetIp", server.m_strIP);
    m_getIp = new QPushButton(QStringLiteral("Get IP by Address"));
    m_getIp->setObjectName(QStringLiteral("getIpByAddress"));
    m_getIp->setAutoDefault(false);
    Row(grid, 0, 0, "Server Name", m_name);
    Row(grid, 1, 0, "Internet Address", m_address);
    grid->addWidget(m_getAddress, 1, 2);
    grid->addWidget(hint, 2, 1);
    Row(grid, 3, 0, "Port", m_port);
    Row(grid, 4, 0, "Internet IP", m_ip);
    grid->addWidget(m_getIp, 4, 2);
    grid->setColumnMinimumWidth(1, 240);
    connect(m_getIp, &QPushButton::clicked, this, &QPropClanServer::GetIpByAddress);
    connect(m_getAddress, &QPushButton::clicked, this, &QPropClanServer::GetAddressByIp);
}

ClanServer QPropClanServer::Result(ClanServer server) const
{
    server.m_strName = FromQt(m_name->text());
    server.m_strAddress = FromQt(m_address->text());
    server.m_strPort = FromQt(m_port->currentText());
    server.m_strIP = FromQt(m_ip->text());
    return server;
}

void QPropClanServer::GetIpByAddress()
{
    const std::string address = FromQt(m_address->text());
    if (address.empty() || address == kNoAddress) {
        UI().MessageBox("Master, I need a valid Internet Address", "Tarvik", MB_OK);
        return;
    }
    StartLookup(true, address);
}

void QPropClanServer::GetAddressByIp()
{
    const std::string ip = FromQt(m_ip->text());
    if (ip.empty() || ip == kNoAddress) {
        UI().MessageBox("Master, I need a valid Internet IP address", "Tarvik", MB_OK);
        return;
    }
    StartLookup(false, ip);
}

void QPropClanServer::StartLookup(bool forward, const std::string& text)
{
    ++m_lookups;
    m_getIp->setEnabled(false);
    m_getAddress->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // The worker owns copies only; the answer reaches the page through the
    // GUI thread's event queue, and is dropped when the page has gone.
    QPointer<QPropClanServer> page(this);
    std::thread([page, forward, text] {
        std::string answer = forward ? HostToAddress(text) : AddressToHost(text);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [page, forward, answer] {
                if (!page)
                    return;
                (forward ? page->m_ip : page->m_address)->setText(ToQt(answer));
                if (--page->m_lookups == 0) {
                    page->m_getIp->setEnabled(true);
                    page->m_getAddress->setEnabled(true);
                    page->unsetCursor();
                }
                emit page->LookupFinished();
            },
            Qt::QueuedConnection);
    }).detach();
}

// Link page

QPropClanLink::QPropClanLink(const ClanLink& link, QWidget* parent) : RecordPage(parent)
{
    QGridLayout* grid = Group(this, "Web Infomration");
    m_name = Field("name", link.m_strName);
    m_url = Field("link", "http://");
    m_url->setText(ToQt(link.m_strUrl));
    auto* launch = new QPushButton(QStringLiteral("Launch Web"));
    launch->setObjectName(QStringLiteral("launchWeb"));
    launch->setAutoDefault(false);
    Row(grid, 0, 0, "Name", m_name);
    Row(grid, 1, 0, "Link", m_url);
    grid->addWidget(launch, 2, 1, Qt::AlignLeft);
    grid->setColumnMinimumWidth(1, 300);
    connect(launch, &QPushButton::clicked, this, &QPropClanLink::LaunchWeb);
}

ClanLink QPropClanLink::Result(ClanLink link) const
{
    link.m_strName = FromQt(m_name->text());
    link.m_strUrl = FromQt(m_url->text());
    return link;
}

void QPropClanLink::LaunchWeb() { UI().OpenUrl(FromQt(m_url->text())); }

// The sheet

RecordSheet::RecordSheet(const QString& title, RecordPage* page, const QString& pageCaption, QWidget* parent)
    : QDialog(parent), m_page(page)
{
    setWindowTitle(title);
    m_tabs = new QTabWidget;
    m_tabs->addTab(page, pageCaption);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &RecordSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RecordSheet::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

void RecordSheet::accept()
{
    if (m_page->Validate())
        QDialog::accept();
}

bool EditMember(ClanMember& member, QWidget* parent)
{
    auto* page = new QPropClanMember(member);
    RecordSheet sheet(QString::fromLatin1(kMemberSheetTitle), page, QStringLiteral("MemberPage"), parent);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    member = page->Result(member);
    return true;
}

bool EditWar(ClanWar& war, const std::string& clanName, QWidget* parent)
{
    auto* page = new QPropClanWar(war, clanName);
    RecordSheet sheet(QString::fromLatin1(kWarSheetTitle), page, QStringLiteral("Property Page"), parent);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    war = page->Result(war);
    return true;
}

bool EditServer(ClanServer& server, QWidget* parent)
{
    auto* page = new QPropClanServer(server);
    RecordSheet sheet(QString::fromLatin1(kServerSheetTitle), page, QStringLiteral("Server Address"), parent);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    server = page->Result(server);
    return true;
}

bool EditLink(ClanLink& link, QWidget* parent)
{
    auto* page = new QPropClanLink(link);
    RecordSheet sheet(QString::fromLatin1(kLinkSheetTitle), page, QStringLiteral("Property Page"), parent);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    link = page->Result(link);
    return true;
}

// Dispatchers

AddOutcome AddRecordForTab(CTarvikDoc& doc, int tab, const std::optional<ClanServer>& selectedServer,
                           QWidget* parent)
{
    AddOutcome outcome;
    doc.SetModifiedFlag(true);
    switch (tab) {
    case 0: {
        ClanMember member;
        if ((outcome.added = EditMember(member, parent)))
            doc.AddMember(member);
        outcome.rebuildList = true;
        break;
    }
    case 1: {
        ClanWar war;
        if ((outcome.added = EditWar(war, doc.m_strClanName, parent)))
            doc.AddWar(war);
        outcome.rebuildList = true;
        break;
    }
    case 2: {
        ClanServer server;
        if ((outcome.added = EditServer(server, parent)))
            doc.GetCategoryList(IDS_FREQUENT_SERVERS).AddServer(server);
        outcome.rebuildList = true;
        break;
    }
    case 3: {
        ClanLink link;
        if ((outcome.added = EditLink(link, parent)))
            doc.AddLink(link);
        outcome.rebuildList = true;
        break;
    }
    default:
        if (selectedServer) {
            doc.GetCategoryList(IDS_FREQUENT_SERVERS).AddServer(*selectedServer);
            outcome.added = true;
        }
        break;
    }
    return outcome;
}

namespace {

// The texts of a record over its column set.
std::vector<std::string> CellsOf(const ListRecord& record, ListColumns columns)
{
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < ColumnHeaders(columns).size(); ++c)
        cells.push_back(RecordText(record, int(c)).value_or(std::string()));
    return cells;
}

MemberRow MemberRecord(const ClanMember& member, const std::string& spotted)
{
    return {member.m_strName, member.m_strRank, spotted, 5};
}

} // namespace

std::vector<std::string> MemberCells(const ClanMember& member, const std::string& spotted)
{
    return CellsOf(MemberRecord(member, spotted), ListColumns::Members);
}

std::vector<std::string> WarCells(const ClanWar& war) { return CellsOf(WarRow{war}, ListColumns::Wars); }

int WarPicture(const ClanWar& war) { return WarRowFormatter::Picture(WarRow{war}); }

std::vector<std::string> LinkCells(const ClanLink& link)
{
    return CellsOf(LinkRow{link.m_strName, link.m_strUrl}, ListColumns::Links);
}

std::vector<std::string> ServerCells(const ClanServer& server, bool withMapAndPlayers)
{
    const ServerRow row = withMapAndPlayers ? ServerRow::Of(server, 0) : ServerRow::Brief(server, 0);
    const auto texts = ServerRowFormatter::Texts(row);
    std::vector<std::string> cells(texts.begin(), texts.end());
    if (withMapAndPlayers) { // shown whatever the ping
        cells[kMapColumn] = server.m_strMap;
        cells[kPlayersColumn] = server.m_strPlayers;
    }
    return cells;
}

RowRewrite EditRecordForMode(CTarvikDoc& doc, long mode, const SelectedRow& selected, QWidget* parent)
{
    RowRewrite out;
    switch (mode) {
    case kMembersMode: {
        const int at = doc.FindMember(selected.row >= 0 ? selected.firstCell : std::string());
        if (at < 0)
            return out;
        ClanMember member = doc.GetMember(at);
        if ((out.accepted = EditMember(member, parent)))
            doc.SetMember(at, member);
        const ClanMember stored = doc.GetMember(at);
        out = {true, at, MemberCells(stored), 5, selected.row, out.accepted, at, MemberRecord(stored, {})};
        return out;
    }
    case kWarsMode: {
        int number = 1;
        if (selected.row >= 0)
            number = std::atoi(selected.firstCell.c_str());
        if (number < 1)
            return out;
        const int at = doc.FindWar(number);
        if (at < 0)
            return out;
        ClanWar war = doc.GetWar(at);
        if ((out.accepted = EditWar(war, doc.m_strClanName, parent)))
            doc.SetWar(at, war);
        const ClanWar stored = doc.GetWar(at);
        out = {true, at, WarCells(stored), WarPicture(stored), at, out.accepted, at, WarRow{stored}};
        return out;
    }
    case kLinksMode: {
        if (selected.row < 0)
            return out;
        const int at = doc.FindLink(selected.linkUrl);
        if (at < 0)
            return out;
        ClanLink link = doc.GetLink(at);
        if ((out.accepted = EditLink(link, parent)))
            doc.SetLink(at, link);
        const ClanLink stored = doc.GetLink(at);
        out = {true, at, LinkCells(stored), 4, at, out.accepted, at, LinkRow{stored.m_strName, stored.m_strUrl}};
        return out;
    }
    default: {
        if (selected.row < 0)
            return out;
        CQSlaveDoc& list = doc.GetCategoryList(int(mode));
        const int at = list.FindServer(selected.ip, selected.port);
        if (at < 0)
            return out;
        ClanServer server = list.GetServer(at);
        if ((out.accepted = EditServer(server, parent)))
            list.SetServer(at, server);
        const ClanServer stored = list.GetServer(at);
        // The row keeps its picture; map and players are left out.
        out = {true, at, ServerCells(stored, false), -1, at, out.accepted, selected.key, ServerRow::Brief(stored, -1)};
        return out;
    }
    }
}

} // namespace tarvik::ui
