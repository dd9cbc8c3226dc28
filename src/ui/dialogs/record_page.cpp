/*
 * Builds the frame that the record dialogs share and reads whole numbers from their fields. A
 * dialog makes a page, lays out its fields with Group, Row and Choice, and hands it to a
 * RecordSheet, which shows it under one tab. OK goes through the page's Validate before the sheet
 * closes.
 */
#include "ui/dialogs/record_page.h"

#include "ui/dialogs/dialog_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tarvik::ui {

// NoInsert keeps typed text out of the suggestions, so value may be a text that is not in items.
// The box has no parent until a layout takes it.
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

// One call fills two neighbouring columns, label then field, so a second pair on the same row
// starts at column + 2.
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
    // A sign alone is refused: for "-" the digits would start at 1, which is also the size.
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (std::size_t j = i; j < t.size(); ++j)
        if (t[j] < '0' || t[j] > '9')
            return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number. "2147483648" fits a long long and is caught by the INT_MAX test
    // instead.
    errno = 0;
    const long long value = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

RecordSheet::RecordSheet(const QString& title, RecordPage* page, const QString& pageCaption, QWidget* parent)
    : QDialog(parent), m_page(page)
{
    setWindowTitle(title);
    m_tabs = new QTabWidget;
    // The tab widget takes ownership of the page, so the page dies with the sheet and its fields
    // must be read before that.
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

} // namespace tarvik::ui
