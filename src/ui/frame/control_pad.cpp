/*
 * Builds the control strip: command buttons, game chooser, view tabs, status line, progress bar
 * and refresh toggle. User actions leave as signals, and the owner changes the state through the
 * setters. Tab and refresh changes made by code set m_silent, so they are not reported as the
 * user's. Progress is kept in m_progressValue and painted by a timer, so the bar may lag behind
 * the value that ProgressPos returns.
 */
#include "ui/frame/control_pad.h"

#include "ui/base/artwork.h"
#include "ui/base/command_ids.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvik::ui {

// With no choice made, Go stays enabled. Otherwise the whole text must match one of three games,
// ignoring case: "QUAKE" passes, "Quake II (Coming soon)" does not.
bool GoEnabledFor(const QString& gameText, bool haveChoice)
{
    if (!haveChoice)
        return true;
    const QString t = gameText.toLower();
    return t == QLatin1String("quake") || t == QLatin1String("hexen ii") || t == QLatin1String("quakeworld");
}

ControlPad::ControlPad(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("controlPad"));
    setAccessibleName(QStringLiteral("Master ControlPad"));
    // The id is captured by value because the lambda outlives this call; it is also stored as the
    // property "commandId".
    auto makeButton = [this](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        b->setProperty("commandId", id);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { emit commandRequested(id); });
        return b;
    };
    m_options = makeButton(QStringLiteral("&Options"), IDC_OPTIONS);
    m_messenger = makeButton(QStringLiteral("&Messenger"), IDC_MESSENGER);
    m_add = makeButton(QStringLiteral("&Add"), IDC_ADD);
    m_delete = makeButton(QStringLiteral("&Delete"), IDC_DELETE);
    m_go = makeButton(QStringLiteral("Go"), IDC_GO);
    m_go->setToolTip(QStringLiteral("Get the latest server list of the chosen game"));

    m_game = new QComboBox(this);
    m_game->setEditable(true);
    m_game->setInsertPolicy(QComboBox::NoInsert);
    m_game->addItems({QStringLiteral("Quake"), QStringLiteral("QuakeWorld"), QStringLiteral("Hexen II"),
                      QStringLiteral("Quake II (Coming soon)"), QStringLiteral("Sin (Coming soon)"),
                      QStringLiteral("HalfLife (Coming soon)")});
    // Filling an empty combo box selects its first entry, so the choice is taken back here. The
    // signal is connected afterwards, so neither step emits gameChanged.
    m_game->setCurrentIndex(-1);
    m_game->setMinimumContentsLength(18);
    m_game->setAccessibleName(QStringLiteral("Game"));
    connect(m_game, &QComboBox::currentTextChanged, this, [this] { emit gameChanged(); });

    auto* group = new QGroupBox(QStringLiteral("Get Latest Server List"), this);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(6, 2, 6, 4);
    groupLayout->addWidget(m_game, 1);
    groupLayout->addWidget(m_go);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("viewTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Views"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setShape(QTabBar::RoundedNorth);
    // The order matters: the tab index is what AddRecordForTab takes, where 0 to 3 are members,
    // wars, frequent servers and links, and 4 falls under its "any other tab" case.
    for (const char* name : {"Members", "War Records", "Freq Servers", "Web Links", "Server Lists"})
        m_tabs->addTab(QString::fromLatin1(name));
    // Connected after the tabs are added, because adding the first one already changes the current
    // index from -1 to 0.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_silent)
            emit tabChangedByUser(tab);
    });

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(14);
    m_progressTimer = new QTimer(this);
    // Single shot: the timer runs when a value is waiting to be painted and rests otherwise.
    m_progressTimer->setSingleShot(true);
    m_progressTimer->setInterval(kProgressPaintMs);
    connect(m_progressTimer, &QTimer::timeout, this, [this] { m_progress->setValue(m_progressValue); });

    m_status = new QLineEdit(this);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_status->setReadOnly(true);
    m_status->setFocusPolicy(Qt::ClickFocus);

    auto* badge = new QLabel(this);
    badge->setPixmap(PadPixmap());
    badge->setFixedSize(120, 42);
    badge->setAccessibleName(QStringLiteral("Tarvik"));

    m_refresh = new QPushButton(QStringLiteral("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("refreshToggle"));
    m_refresh->setCheckable(true);
    m_refresh->setAutoDefault(false);
    m_refresh->setMinimumHeight(42);
    m_refresh->setMinimumWidth(90);
    m_refresh->setToolTip(QStringLiteral("Ask every server in the view (or the selected ones); press again to stop"));
    // toggled also fires when code changes the state, unlike clicked, so m_silent has to filter
    // out SetRefreshChecked.
    connect(m_refresh, &QPushButton::toggled, this, [this](bool on) {
        if (!m_silent)
            emit refreshToggled(on);
    });

    auto* top = new QHBoxLayout;
    top->addWidget(m_options);
    top->addWidget(m_messenger);
    top->addSpacing(8);
    top->addWidget(group, 1);
    top->addSpacing(8);
    top->addWidget(m_add);
    top->addWidget(m_delete);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_tabs);
    auto* progressColumn = new QVBoxLayout;
    progressColumn->setSpacing(2);
    progressColumn->addWidget(m_status);
    progressColumn->addWidget(m_progress);
    bottom->addLayout(progressColumn, 1);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addLayout(top);
    left->addLayout(bottom);

    // Giving this layout to the pad also places the nested ones; the left part takes the spare
    // width, while the badge and the Refresh button keep to the right.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(left, 1);
    layout->addSpacing(6);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    layout->addWidget(m_refresh, 0, Qt::AlignVCenter);
}

int ControlPad::CurrentTab() const
{
    return m_tabs->currentIndex();
}

// The tab bar emits currentChanged inside setCurrentIndex, so raising the flag around the call is
// enough to hold the signal back.
void ControlPad::SetTabSilently(int tab)
{
    m_silent = true;
    m_tabs->setCurrentIndex(tab);
    m_silent = false;
}

QString ControlPad::GameText() const
{
    // While no entry is chosen the result is empty, even if something has been typed. Once there
    // is an index, the edit text is returned, which may differ from the entry.
    return m_game->currentIndex() < 0 ? QString() : m_game->currentText();
}

void ControlPad::SetGoEnabled(bool enabled)
{
    m_go->setEnabled(enabled);
}

bool ControlPad::RefreshChecked() const
{
    return m_refresh->isChecked();
}

void ControlPad::SetRefreshChecked(bool checked)
{
    m_silent = true;
    m_refresh->setChecked(checked);
    m_silent = false;
}

void ControlPad::ShowStatus(const QString& text)
{
    m_status->setText(text);
    // Moving the cursor to the start shows the beginning of a text that is longer than the field.
    m_status->setCursorPosition(0);
    // Each status message counts as one step. The sum uses m_progressValue, not the bar's value,
    // which may not be painted yet: three messages in quick succession from 5 give 8.
    SetProgressValue(m_progressValue + 1);
}

void ControlPad::ClearStatus()
{
    m_status->clear();
    // The bar is reset directly below, so a pending repaint is no longer needed. The range stays
    // as SetStepCount left it.
    m_progressTimer->stop();
    m_progressValue = 0;
    m_progress->setValue(0);
}

void ControlPad::SetStepCount(unsigned steps)
{
    // The limit is applied while the number is still unsigned, so the cast to int cannot overflow:
    // 100000 steps become 65535. With 0 steps the range is 0 to 0, which Qt draws as a busy
    // indicator.
    m_progress->setRange(0, int(std::min(steps, 65535u)));
    // The stored value is clamped again to the new range: 80 with 50 steps becomes 50.
    SetProgressValue(m_progressValue);
}

void ControlPad::SetProgressPos(int pos)
{
    SetProgressValue(pos);
}

void ControlPad::SetProgressValue(int value)
{
    // A value outside the range is pulled to its nearest end, so status messages beyond the last
    // step leave the bar full.
    m_progressValue = std::clamp(value, 0, m_progress->maximum());
    // A running timer is not restarted, as a steady stream of updates would then keep postponing
    // the repaint. Values that arrive meanwhile are merged, and the timeout paints the latest.
    if (!m_progressTimer->isActive())
        m_progressTimer->start();
}

QString ControlPad::StatusText() const
{
    return m_status->text();
}
// This is the latest value set, which the bar may show only after the timer fires.
int ControlPad::ProgressPos() const
{
    return m_progressValue;
}
int ControlPad::ProgressMax() const
{
    return m_progress->maximum();
}

// Refresh can be found here by id too, although it reports through refreshToggled and not
// commandRequested. An unknown id gives null, which the caller must check.
QPushButton* ControlPad::Button(int id) const
{
    switch (id) {
    case IDC_OPTIONS: return m_options;
    case IDC_MESSENGER: return m_messenger;
    case IDC_ADD: return m_add;
    case IDC_DELETE: return m_delete;
    case IDC_GO: return m_go;
    case IDC_REFRESH: return m_refresh;
    default: return nullptr;
    }
}

} // namespace tarvik::ui
