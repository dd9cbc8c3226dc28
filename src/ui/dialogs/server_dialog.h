#pragma once
// The dialog that creates and edits a server ("Server Address").

#include "data/clan_server.h"
#include "ui/dialogs/record_page.h"

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvik::ui {

class ServerPage : public RecordPage {
    Q_OBJECT
public:
    explicit ServerPage(const ClanServer& server, QWidget* parent = nullptr);
    // Name, address, port and IP written into server.
    ClanServer Result(ClanServer server) const;
    // The two lookup buttons. Each runs its lookup on a worker thread; the
    // page stays usable and the other field is filled when the answer comes
    // ("0.0.0.0" when the lookup fails). A field that is empty or "0.0.0.0"
    // gets its message instead.
    void GetIpByAddress();
    void GetAddressByIp();
    // True while a lookup runs (the two buttons are disabled meanwhile).
    bool LookupRunning() const { return m_lookups > 0; }

signals:
    void LookupFinished();

private:
    void StartLookup(bool forward, const std::string& text);

    QLineEdit *m_name, *m_address, *m_ip;
    QComboBox* m_port;
    QPushButton *m_getAddress, *m_getIp;
    int m_lookups = 0;
};

inline constexpr const char* kServerSheetTitle = "Server Property";

// Shows the sheet modally; true (and the record edited) on OK.
bool EditServer(ClanServer& server, QWidget* parent);

} // namespace tarvik::ui
