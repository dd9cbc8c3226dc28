#pragma once
// The password a QuakeWorld server asks for, typed for one launch: a masked
// field, never filled from or written to anything that lasts (no setting,
// no clan file, no log). The launch hands it to the game script and drops it.

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

namespace tarvik::ui {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    // serverName: readable; spectator: the password asked is the
    // spectators' one.
    PasswordDialog(const QString& serverName, bool spectator, QWidget* parent = nullptr);
    ~PasswordDialog() override;

    QLineEdit* Field() const { return m_field; }
    std::string Password() const;

private:
    QLineEdit* m_field;
};

// Asks for the password; nothing when the user cancels.
std::optional<std::string> AskLaunchPassword(const QString& serverName, bool spectator, QWidget* parent);

} // namespace tarvik::ui
