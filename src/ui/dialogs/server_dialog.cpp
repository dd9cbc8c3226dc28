/*
 * Shows a server's name, address, port and IP for editing, and can fill the address from the IP or
 * the IP from the address. Both lookup buttons check their source field and then go through
 * StartLookup, which resolves on a detached thread and posts the answer back to the GUI thread.
 * EditServer runs the sheet and copies the fields into the caller's record on OK.
 */
#include "ui/dialogs/server_dialog.h"

#include "platform/user_interface.h"
#include "query/address_lookup.h"
#include "ui/dialogs/dialog_text.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <thread>

namespace tarvik::ui {

ServerPage::ServerPage(const ClanServer& server, QWidget* parent) : RecordPage(parent)
{
    QGridLayout* grid = Group(this, "Server Information");
    m_name = Field("serverName", server.m_strName);
    m_address = Field("internetAddress", server.m_strAddress);
    m_getAddress = new QPushButton(QStringLiteral("Get Address by IP"));
    m_getAddress->setObjectName(QStringLiteral("getAddressByIp"));
    // Without this the button would become the dialog's default when focused, and Enter would
    // start a lookup instead of pressing OK.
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
    connect(m_getIp, &QPushButton::clicked, this, &ServerPage::GetIpByAddress);
    connect(m_getAddress, &QPushButton::clicked, this, &ServerPage::GetAddressByIp);
}

// The record comes in by value and four fields are replaced, so whatever else it holds is carried
// through unchanged.
ClanServer ServerPage::Result(ClanServer server) const
{
    server.m_strName = FromQt(m_name->text());
    server.m_strAddress = FromQt(m_address->text());
    server.m_strPort = FromQt(m_port->currentText());
    server.m_strIP = FromQt(m_ip->text());
    return server;
}

void ServerPage::GetIpByAddress()
{
    const std::string address = FromQt(m_address->text());
    // kNoAddress is also what a failed lookup leaves in the field, so that result is not looked up
    // in turn.
    if (address.empty() || address == kNoAddress) {
        UI().MessageBox("Master, I need a valid Internet Address", "Tarvik", MB_OK);
        return;
    }
    StartLookup(true, address);
}

void ServerPage::GetAddressByIp()
{
    const std::string ip = FromQt(m_ip->text());
    if (ip.empty() || ip == kNoAddress) {
        UI().MessageBox("Master, I need a valid Internet IP address", "Tarvik", MB_OK);
        return;
    }
    StartLookup(false, ip);
}

// The flag forward picks both the lookup and the field that receives its answer: true resolves a
// host name into m_ip, false resolves an IP into m_address.
void ServerPage::StartLookup(bool forward, const std::string& text)
{
    ++m_lookups;
    m_getIp->setEnabled(false);
    m_getAddress->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // The worker owns copies only; the answer reaches the page through the
    // GUI thread's event queue, and is dropped when the page has gone.
    QPointer<ServerPage> page(this);
    std::thread([page, forward, text] {
        std::string answer = forward ? HostToAddress(text) : AddressToHost(text);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // The call is queued on the application object, not on the page, because the page may be
        // deleted while the worker waits. Testing the pointer and touching the widgets then both
        // happen in the GUI thread, where the page is also destroyed.
        QMetaObject::invokeMethod(
            app,
            [page, forward, answer] {
                if (!page)
                    return;
                (forward ? page->m_ip : page->m_address)->setText(ToQt(answer));
                // The buttons and the cursor come back when the count returns to 0, before
                // LookupFinished is emitted, so a receiver already sees LookupRunning as false.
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

bool EditServer(ClanServer& server, QWidget* parent)
{
    auto* page = new ServerPage(server);
    RecordSheet sheet(QString::fromLatin1(kServerSheetTitle), page, QStringLiteral("Server Address"), parent);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    // The page belongs to the sheet, so the fields are read while the sheet is still in scope. On
    // Cancel the record is left untouched.
    server = page->Result(server);
    return true;
}

} // namespace tarvik::ui
