#pragma once
// Small helpers shared by the dialogs: record texts are 8-bit byte strings,
// widgets hold QString; labels are tied to their fields so the field takes
// the label's text as its accessible name.

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <string>

namespace tarvik::ui {

inline QString ToQt(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
inline std::string FromQt(const QString& text)
{
    return text.toLatin1().toStdString();
}

// A label for field (its buddy), so screen readers announce the label text.
inline QLabel* BuddyLabel(const QString& text, QWidget* field)
{
    auto* label = new QLabel(text);
    label->setBuddy(field);
    return label;
}

// A text field holding value, named objectName (tests find fields by name).
inline QLineEdit* Field(const char* objectName, const std::string& value)
{
    auto* edit = new QLineEdit(ToQt(value));
    edit->setObjectName(QString::fromLatin1(objectName));
    return edit;
}

} // namespace tarvik::ui
