/*
 * Lets the user narrow the server list and remembers the choice. Each control's change signal
 * leads to Apply(), which reads all controls into one ServerFilter, hands it to the view's proxy
 * and starts a timer that writes it to the settings. In the other direction, ShowFilter() and
 * UpdateChoices() set the controls from a filter or from the list's records, with m_showing raised
 * so that the signals they cause do not come back through Apply(). The bar also listens to the
 * records, to refresh its mod and country choices, and to the proxy, to update the count.
 */
#include "ui/views/filter_bar.h"

#include "data/clan_server.h"
#include "query/country_lookup.h"
#include "ui/base/flag_icons.h"
#include "ui/views/main_list_view.h"
#include "ui/views/server_filter_proxy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace tarvik::ui {

namespace {

constexpr int kChoicesPause = 300; // ms: the choices follow a refresh's writes at most this often
constexpr int kStorePause = 500; // ms after the last change before the settings file is written
// The chooser data for servers without a country. It cannot be the empty text, because that
// already means any country.
const char* const kNoCountry = "--";

// Selects the item whose data is value; false when none has it.
bool SelectData(QComboBox* box, const QVariant& value)
{
    const int at = box->findData(value);
    if (at < 0)
        return false;
    box->setCurrentIndex(at);
    return true;
}

} // namespace

FilterBar::FilterBar(MainListView& view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("filterBar"));
    setAccessibleName(QStringLiteral("Filter"));
    // The controls sit in a strip that scrolls sideways when the list pane
    // is narrower than they are, so the bar never widens the window,
    // squeezes the category tree or draws controls over each other.
    auto* content = new QWidget;
    // The controls below are created with the bar as parent, but adding them to this layout moves
    // them into content, so they scroll with the strip.
    auto* row = new QHBoxLayout(content);
    auto* strip = new QScrollArea(this);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(strip);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("filterSearch"));
    m_search->setAccessibleName(QStringLiteral("Search servers"));
    m_search->setPlaceholderText(QStringLiteral("Search (Ctrl+K)"));
    m_search->setToolTip(QStringLiteral("Server name, map, address or player name; Escape empties it"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(160);
    // Sends the field's key presses through eventFilter() before the field sees them.
    m_search->installEventFilter(this);
    row->addWidget(m_search, 3);

    m_hideEmpty = new QCheckBox(QStringLiteral("Hide empty"), this);
    m_hideFull = new QCheckBox(QStringLiteral("Hide full"), this);
    m_hideNoAnswer = new QCheckBox(QStringLiteral("Hide no answer"), this);
    m_hideEmpty->setObjectName(QStringLiteral("filterHideEmpty"));
    m_hideFull->setObjectName(QStringLiteral("filterHideFull"));
    m_hideNoAnswer->setObjectName(QStringLiteral("filterHideNoAnswer"));
    row->addWidget(m_hideEmpty);
    row->addWidget(m_hideFull);
    row->addWidget(m_hideNoAnswer);

    m_maxPing = new QSpinBox(this);
    m_maxPing->setObjectName(QStringLiteral("filterMaxPing"));
    m_maxPing->setAccessibleName(QStringLiteral("Maximum ping"));
    m_maxPing->setRange(0, 9999);
    m_maxPing->setSingleStep(50);
    m_maxPing->setPrefix(QStringLiteral("Ping < "));
    m_maxPing->setSuffix(QStringLiteral(" ms"));
    m_maxPing->setSpecialValueText(QStringLiteral("Any ping"));
    m_maxPing->setToolTip(QStringLiteral("The highest ping shown (0: any)"));
    row->addWidget(m_maxPing);

    m_game = new QComboBox(this);
    m_game->setObjectName(QStringLiteral("filterGame"));
    m_game->setAccessibleName(QStringLiteral("Game"));
    // The first entry carries 0, the value that Filter() passes on when no game is picked.
    m_game->addItem(QStringLiteral("Any game"), 0);
    m_game->addItem(QStringLiteral("Quake"), int(GAME_QUAKE));
    m_game->addItem(QStringLiteral("QuakeWorld"), int(GAME_QUAKEWORLD));
    m_game->addItem(QStringLiteral("Hexen II"), int(GAME_HEXEN2));
    m_game->setToolTip(QStringLiteral("The game (by the server's port)"));
    row->addWidget(m_game);

    m_mod = new QComboBox(this);
    m_mod->setObjectName(QStringLiteral("filterMod"));
    m_mod->setAccessibleName(QStringLiteral("Mod"));
    // A long mod or country name must not widen the bar (and the window):
    // the choosers keep room for a few letters and show the rest in the list.
    m_mod->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_mod->setMinimumContentsLength(7);
    m_mod->setToolTip(QStringLiteral("The mod (game directory or game type) of the servers in the list"));
    row->addWidget(m_mod);

    m_country = new QComboBox(this);
    m_country->setObjectName(QStringLiteral("filterCountry"));
    m_country->setAccessibleName(QStringLiteral("Country"));
    m_country->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_country->setMinimumContentsLength(9);
    m_country->setToolTip(QStringLiteral("The country of the servers in the list"));
    m_country->setIconSize(QSize(FlagIcons::kWidth, FlagIcons::kHeight));
    row->addWidget(m_country);

    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("filterClear"));
    m_clear->setText(QStringLiteral("Clear"));
    m_clear->setToolTip(QStringLiteral("Show every server again"));
    row->addWidget(m_clear);
    row->addStretch(1);
    // The strip takes ownership of content here; the layout is complete by now, so the height can
    // be measured on the next line.
    strip->setWidget(content);
    // Room for the sideways scroll bar is always included, so the controls are not cut off when it
    // appears.
    strip->setFixedHeight(content->sizeHint().height() + strip->horizontalScrollBar()->sizeHint().height());

    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("filterCount"));

    // Ctrl+K and "/" anywhere in the window; a text field that has the
    // cursor keeps its "/".
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::Key_Slash)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &FilterBar::FocusSearch);
    }

    // These connections are made before the stored filter is shown; m_showing keeps that first
    // filling from reaching Apply().
    connect(m_search, &QLineEdit::textChanged, this, &FilterBar::Apply);
    for (QCheckBox* box : {m_hideEmpty, m_hideFull, m_hideNoAnswer})
        connect(box, &QCheckBox::toggled, this, &FilterBar::Apply);
    connect(m_maxPing, &QSpinBox::valueChanged, this, &FilterBar::Apply);
    for (QComboBox* box : {m_game, m_mod, m_country})
        connect(box, &QComboBox::currentIndexChanged, this, &FilterBar::Apply);
    connect(m_clear, &QToolButton::clicked, this, &FilterBar::Clear);

    ServerFilterProxy& proxy = m_view.Proxy();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&proxy, signal, this, &FilterBar::UpdateCount);
    // A fill and a sort reach the proxy as reset and layout change, not as inserted or removed
    // rows, so they are connected as well.
    connect(&proxy, &QAbstractItemModel::modelReset, this, &FilterBar::UpdateCount);
    connect(&proxy, &QAbstractItemModel::layoutChanged, this, &FilterBar::UpdateCount);

    // The choices follow the list: at once after a fill, a moment after a
    // refresh's writes.
    m_choicesTimer.setSingleShot(true);
    m_choicesTimer.setInterval(kChoicesPause);
    connect(&m_choicesTimer, &QTimer::timeout, this, &FilterBar::UpdateChoices);
    RecordListModel& records = m_view.Model();
    // A reset can also bring another kind of list, so the bar first shows or hides itself and then
    // rebuilds its choices.
    connect(&records, &QAbstractItemModel::modelReset, this, [this] {
        FollowMode();
        UpdateChoices();
    });
    // A running timer is not started again, so steady writes cannot put the update off: writes at
    // 0, 100 and 200 ms lead to one update at 300 ms.
    connect(&records, &QAbstractItemModel::dataChanged, this, [this] {
        if (!m_choicesTimer.isActive())
            m_choicesTimer.start();
    });

    m_storeTimer.setSingleShot(true);
    m_storeTimer.setInterval(kStorePause);
    connect(&m_storeTimer, &QTimer::timeout, this, &FilterBar::StoreNow);

    // The order counts: the stored filter goes into the controls, UpdateChoices() adds what the
    // list offers while keeping the picks, and only then is the filter read back. Reading it from
    // the controls also brings it within their limits, such as a ping of at most 9999. It goes to
    // the proxy directly, so starting up neither writes the settings nor emits filterChanged.
    ShowFilter(ServerFilter::Load());
    UpdateChoices();
    m_applied = Filter();
    m_view.Proxy().SetFilter(m_applied);
    FollowMode();
    UpdateCount();
}

FilterBar::~FilterBar()
{
    // A running timer means a change made less than 500 ms ago is not written yet; without this it
    // would be lost on closing.
    if (m_storeTimer.isActive())
        StoreNow();
}

void FilterBar::StoreNow()
{
    // Stopped first, so that a direct call does not lead to a second write when the pause ends.
    m_storeTimer.stop();
    // Writes the filter last handed to the proxy, not a new reading of the controls, so the
    // destructor does not depend on them.
    m_applied.Store();
}

// The choosers are read by their item data, not their labels, so "Any mod" and "Any country" give
// empty texts and a country gives its code without the name.
ServerFilter FilterBar::Filter() const
{
    ServerFilter f;
    f.search = Bytes(m_search->text());
    f.hideEmpty = m_hideEmpty->isChecked();
    f.hideFull = m_hideFull->isChecked();
    f.hideNoAnswer = m_hideNoAnswer->isChecked();
    f.maxPing = m_maxPing->value();
    f.game = m_game->currentData().toInt();
    f.mod = Bytes(m_mod->currentData().toString());
    f.country = Bytes(m_country->currentData().toString());
    return f;
}

// ShowFilter() leaves the choosers with only the remembered entries, so UpdateChoices() has to
// follow to offer the rest. The settings are written at once, without the pause, even when Apply()
// finds nothing changed.
void FilterBar::SetFilter(const ServerFilter& filter)
{
    ShowFilter(filter);
    UpdateChoices();
    Apply();
    StoreNow();
}

void FilterBar::ShowFilter(const ServerFilter& filter)
{
    // Every setter below may send a change signal; without the flag, Apply() would run on a mix of
    // old and new controls and filter the list several times.
    m_showing = true;
    m_search->setText(Latin1(filter.search));
    m_hideEmpty->setChecked(filter.hideEmpty);
    m_hideFull->setChecked(filter.hideFull);
    m_hideNoAnswer->setChecked(filter.hideNoAnswer);
    m_maxPing->setValue(filter.maxPing);
    // A game number that is not offered falls back to "Any game".
    if (!SelectData(m_game, filter.game))
        m_game->setCurrentIndex(0);
    // A remembered mod or country the list does not have stays offered, so
    // the bar shows why rows are missing.
    m_mod->clear();
    m_mod->addItem(QStringLiteral("Any mod"), QString());
    if (!filter.mod.empty())
        m_mod->addItem(Latin1(filter.mod), Latin1(filter.mod));
    // Picks the last entry: with a remembered mod that is entry 1 of two, without one it is entry
    // 0, "Any mod". The country chooser works the same way.
    m_mod->setCurrentIndex(m_mod->count() - 1);
    m_country->clear();
    m_country->addItem(QStringLiteral("Any country"), QString());
    if (!filter.country.empty())
        m_country->addItem(Latin1(filter.country), Latin1(filter.country));
    m_country->setCurrentIndex(m_country->count() - 1);
    m_showing = false;
}

// Rebuilds both choosers from the records and keeps the current picks, so the filter in force does
// not change and Apply() is not needed afterwards.
void FilterBar::UpdateChoices()
{
    // A waiting update would only repeat this one.
    m_choicesTimer.stop();
    // The unfiltered records are read, not the proxy's rows; otherwise picking one mod would
    // remove all the others from the chooser.
    const RecordListModel& records = m_view.Model();
    // Sets drop duplicates and give the choosers a sorted order, by bytes.
    std::set<std::string> mods;
    std::set<std::string> countries;
    bool withoutCountry = false;
    for (int r = 0; r < records.rowCount(); ++r) {
        const auto* server = std::get_if<ServerRow>(records.RecordAt(r));
        // Rows of other lists hold another kind of record and add no choices.
        if (!server)
            continue;
        if (!server->mod.empty())
            mods.insert(server->mod);
        if (server->country.empty())
            withoutCountry = true;
        else
            countries.insert(server->country);
    }
    // Has to be read before the choosers are cleared, as clearing them loses the picks. A pick
    // that no server has any more is added to the sets, so it stays selectable.
    const ServerFilter now = Filter();
    if (!now.mod.empty())
        mods.insert(now.mod);
    // The marker for no country is left out here because it has an entry of its own further down.
    if (!now.country.empty() && now.country != kNoCountry)
        countries.insert(now.country);

    m_showing = true;
    m_mod->clear();
    m_mod->addItem(QStringLiteral("Any mod"), QString());
    for (const std::string& mod : mods)
        m_mod->addItem(Latin1(mod), Latin1(mod));
    if (!now.mod.empty()) {
        // Mods compare without letter case: the list's spelling is offered.
        const int at = m_mod->findData(Latin1(now.mod), Qt::UserRole, Qt::MatchFixedString);
        m_mod->setCurrentIndex(at < 0 ? 0 : at);
    }

    m_country->clear();
    m_country->addItem(QStringLiteral("Any country"), QString());
    // Offered when a server has no country, or when it is the current pick, which would otherwise
    // fall back to "Any country".
    if (withoutCountry || now.country == kNoCountry)
        m_country->addItem(QStringLiteral("No country"), QString::fromLatin1(kNoCountry));
    for (const std::string& code : countries) {
        const std::string name = CountryName(code);
        // A code without a known name is shown alone; with one, the label is the code, two spaces
        // and the name.
        const QString label = name.empty() ? Latin1(code) : Latin1(code) + QStringLiteral("  ") + Latin1(name);
        m_country->addItem(FlagIcons::Shared().Icon(code), label, Latin1(code));
    }
    // Without a pick nothing is left to do: the first item added to an emptied combo box becomes
    // current, and that is "Any country".
    if (!now.country.empty())
        SelectData(m_country, Latin1(now.country));
    m_showing = false;
}

void FilterBar::Apply()
{
    if (m_showing)
        return;
    const ServerFilter filter = Filter();
    // Some signals change nothing in the filter, for example after UpdateChoices() has put the
    // same pick back; then the list is not filtered again and nothing is stored.
    if (filter == m_view.Proxy().Filter())
        return;
    m_view.Proxy().SetFilter(filter);
    m_applied = filter;
    // Starting a running timer begins its pause anew, so typing a word leads to one write, 500 ms
    // after its last letter. The choices timer does the opposite and keeps its first start.
    m_storeTimer.start();
    UpdateCount();
    emit filterChanged();
}

void FilterBar::FocusSearch()
{
    // In lists other than servers the bar is hidden, and the shortcut must not take the focus away
    // from the list.
    if (!isVisible())
        return;
    m_search->setFocus(Qt::ShortcutFocusReason);
    // With the old search selected, typing replaces it.
    m_search->selectAll();
}

// Empty while no filter is active or the list shows no servers; otherwise, with 12 of 340 rows
// left, "12 of 340 servers shown". UpdateCount() hides the label when the text is empty.
QString FilterBar::CountText() const
{
    const ServerFilterProxy& proxy = m_view.Proxy();
    if (!proxy.Filter().Active() || proxy.Records() == nullptr || proxy.Records()->Columns() != ListColumns::Servers)
        return {};
    return QStringLiteral("%1 of %2 servers shown").arg(proxy.ShownServers()).arg(proxy.AllServers());
}

void FilterBar::UpdateCount()
{
    const QString text = CountText();
    m_count->setText(text);
    m_count->setVisible(!text.isEmpty());
}

void FilterBar::FollowMode()
{
    const bool servers = m_view.Model().Columns() == ListColumns::Servers;
    // Only visibility changes, so the controls keep their filter for the next server list.
    setVisible(servers);
    UpdateCount();
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Clearing sends textChanged, so the list is filtered anew through Apply(). With an empty
        // field, Escape is not used up here and is handled as usual.
        if (key->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
            m_search->clear();
            return true;
        }
        // Down and Enter go on to the list, so the search can be followed
        // by picking a server without the mouse.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            m_view.setFocus(Qt::TabFocusReason);
            // A selection the user already has is kept; otherwise the first shown row becomes
            // current, so the arrow keys start from there. An empty list has no such row and only
            // gets the focus.
            if (!m_view.selectionModel()->hasSelection() && m_view.model()->rowCount() > 0)
                m_view.setCurrentIndex(m_view.model()->index(0, 0));
            // Returning true ends the key press here, so the field does not handle it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarvik::ui
