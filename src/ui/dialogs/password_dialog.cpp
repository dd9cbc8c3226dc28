/*
 * Asks for a server password in a modal dialog and returns it as an optional string.
 * AskLaunchPassword runs the dialog on the stack and copies the text out before the destructor
 * clears the field. Cancel gives nullopt, while Launch with an empty field gives an empty string,
 * so callers must tell the two apart.
 */
#include "ui/dialogs/password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik::ui {

PasswordDialog::PasswordDialog(const QString& serverName, bool spectator, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit)
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(QStringLiteral("Server Password"));
    auto* layout = new QVBoxLayout(this);
    // The label is rich text for the sake of the line break, so the server name is escaped: a name
    // such as "<b>x" appears as typed and is not taken as markup.
    auto* label = new QLabel(
        (spectator ? QStringLiteral("%1 asks spectators for a password.") : QStringLiteral("%1 asks for a password."))
            .arg(serverName.toHtmlEscaped())
        + QStringLiteral("<br>It is used for this launch only and is not kept."));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    setMinimumWidth(400);
    m_field->setObjectName(QStringLiteral("password"));
    m_field->setAccessibleName(QStringLiteral("Password"));
    m_field->setEchoMode(QLineEdit::Password);
    // Nothing typed here goes to an input method's dictionary.
    m_field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    auto* form = new QFormLayout;
    // The form layout ties the label to the field, so the shortcut marked by & moves the focus
    // there.
    form->addRow(QStringLiteral("&Password:"), m_field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Launch"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Runs before the base class deletes the child widgets, so m_field is still valid here.
PasswordDialog::~PasswordDialog()
{
    // The typed text does not outlive the dialog in the field's buffer.
    m_field->clear();
}

std::string PasswordDialog::Password() const
{
    return m_field->text().toStdString();
}

std::optional<std::string> AskLaunchPassword(const QString& serverName, bool spectator, QWidget* parent)
{
    PasswordDialog dialog(serverName, spectator, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Password();
}

} // namespace tarvik::ui
