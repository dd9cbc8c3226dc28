/*
 * Asks what to look for, then searches the document's servers. HunterSearch runs the dialog and
 * passes its two texts as byte strings to RunHunterSearch, which checks them, picks one of the
 * document's two searches and reports problems in message boxes. That second step needs no dialog,
 * and showing the results is left to the caller's callback.
 */
#include "ui/dialogs/hunter_dialog.h"

#include "data/categories.h"
#include "data/clan_document.h"
#include "platform/user_interface.h"
#include "ui/base/command_ids.h"
#include "ui/views/cell_list_model.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace tarvik::ui {

namespace {

// Letters typed into the find box arrive as capitals.
class CapitalsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // The input comes by reference, so changing it here changes the field. No text is refused;
        // RunHunterSearch deals with unknown words.
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

HunterDialog::HunterDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString()); // a sheet without title; the page names itself
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("hunterPage"));

    m_find = new QComboBox(page);
    m_find->setObjectName(QStringLiteral("findBox"));
    m_find->setEditable(true);
    // Without this, pressing Enter would add the typed word to the list and shift the two fixed
    // items.
    m_find->setInsertPolicy(QComboBox::NoInsert);
    m_find->addItems({QStringLiteral("SERVER"), QStringLiteral("PLAYER")});
    // Sorting puts "PLAYER" at 0 and "SERVER" at 1, so it must come before the index is set.
    m_find->model()->sort(0);
    // A combo box passes the validator to its line edit, which exists only after
    // setEditable(true).
    m_find->setValidator(new CapitalsValidator(m_find));
    m_find->setCurrentIndex(1); // the second item of the sorted list: "SERVER"

    m_match = new QLineEdit(page);
    m_match->setObjectName(QStringLiteral("matchEdit"));
    m_match->setAccessibleName(QStringLiteral("Match String"));

    auto* form = new QFormLayout;
    auto* findLabel = new QLabel(QStringLiteral("Find"), page);
    findLabel->setBuddy(m_find);
    auto* matchLabel = new QLabel(QStringLiteral("Match String"), page);
    matchLabel->setBuddy(m_match);
    form->addRow(findLabel, m_find);
    form->addRow(matchLabel, m_match);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(form);
    pageLayout->addWidget(new QLabel(QStringLiteral("Example: painkeep"), page));
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("Tarvik's Hunter"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // The find box already holds a choice, so typing can start with the match string.
    m_match->setFocus();
}

std::string HunterDialog::FindText() const
{
    return Bytes(m_find->currentText());
}

std::string HunterDialog::MatchText() const
{
    return Bytes(m_match->text());
}

int RunHunterSearch(ClanDocument& doc, const std::string& find, const std::string& match,
                    const std::function<void()>& showResults)
{
    // Either text being empty ends the search silently, before any message.
    if (find.empty() || match.empty())
        return 0;
    const bool player = EqualNoCase(find, "PLAYER");
    if (!player && !EqualNoCase(find, "SERVER")) {
        UI().MessageBox("Master, I can only understand SERVER and PLAYER.", "Tarvik", MB_OK);
        return 0;
    }
    // This only warns; there is no return, so a single character is still searched for.
    if (match.size() < 2)
        UI().MessageBox("Master, Please be more specific.", "Tarvik", MB_OK);
    const int found = player ? doc.FindServersWithPlayer(match) : doc.FindServersNamed(match);
    if (found == 0) {
        UI().MessageBox("Master, I could not find anything you wanted", "Tarvik", MB_OK);
        return 0;
    }
    // The callback may be empty. It runs after the search, when the document already holds the
    // results to show.
    if (showResults)
        showResults();
    return found;
}

int HunterSearch(QWidget* parent, ClanDocument& doc, const std::function<void()>& showResults)
{
    HunterDialog dialog(parent);
    // Cancel gives 0 as well, so the caller cannot tell it from a search without hits.
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // The dialog is a local object that exec only hides, so its fields can still be read here.
    return RunHunterSearch(doc, dialog.FindText(), dialog.MatchText(), showResults);
}

} // namespace tarvik::ui
