#pragma once
// What the four record dialogs share: the page base, the one-page sheet
// with OK and Cancel, and the field makers of their pages.

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>

class QComboBox;
class QGridLayout;
class QTabWidget;

namespace tarvik::ui {

// A record page: fields filled from a record, validated on OK.
class RecordPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Checks the fields; on a bad entry tells the user, puts the focus on the
    // field and returns false (the sheet stays open).
    virtual bool Validate() { return true; }
};

// A modal one-page sheet: the page under its caption, OK and Cancel. OK
// first validates the page.
class RecordSheet : public QDialog {
    Q_OBJECT
public:
    RecordSheet(const QString& title, RecordPage* page, const QString& pageCaption, QWidget* parent = nullptr);
    RecordPage* Page() const { return m_page; }
    QTabWidget* Tabs() const { return m_tabs; }

public slots:
    void accept() override;

private:
    RecordPage* m_page;
    QTabWidget* m_tabs;
};

// An editable drop-down with a sorted list of suggestions.
QComboBox* Choice(const char* objectName, const QStringList& items, const std::string& value);
// A labelled field at row, column of grid; the label names the field for
// screen readers.
void Row(QGridLayout* grid, int row, int column, const char* label, QWidget* field);
// A group box holding a grid, inside the page.
QGridLayout* Group(RecordPage* page, const char* title);
// A whole number (optional sign) that fits an int.
std::optional<int> WholeNumber(const QString& text);

} // namespace tarvik::ui
