/*
 * Turns the app state's entries into lists for QML on each read and passes edits back to it.
 * Setting the app state or the texts, a change signal from either, and toggling a card end in
 * contentChanged, which makes bindings read again and the overview rebuild. Adding and deleting
 * run through store, which turns a failed write into errorRaised. Without an app state the entry
 * lists are empty, and adding, deleting and exporting do nothing.
 */
#include "features/tracker/baby_tracker_screen_state.h"

#include <QVariantMap>

#include "features/tracker/tracker_entry_rows.h"
#include "features/tracker/tracker_texts.h"
#include "features/store_write.h"

// The overview pulls its inputs through a callback instead of holding the app state. The callback
// reads _clock, which is initialised after _overview, so it may run only once construction is
// done.
BabyTrackerScreenState::BabyTrackerScreenState(QObject *parent)
    : QObject(parent)
    , _childPicker(new TrackerChildPickerState(this))
    , _exporter(new TrackerExportState(this))
    , _overview(new TrackerOverviewState([this] { return overviewInputs(); }, this))
    , _tour(new TrackerTourState(this))
{
    connect(this, &BabyTrackerScreenState::contentChanged, _overview, &TrackerOverviewState::rebuild);
    connect(_childPicker, &TrackerChildPickerState::storeFailed, this, &BabyTrackerScreenState::reportStoreFailure);
}

void BabyTrackerScreenState::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    // Without this the previous state's changes would still refresh the screen. On the first call
    // the connection is empty and there is nothing to disconnect.
    QObject::disconnect(_stateSubscription);
    _appState = state;
    _childPicker->setAppState(state);
    _tour->setAppState(state);
    if (_appState)
        _stateSubscription = connect(_appState, &AppState::changed, this, &BabyTrackerScreenState::contentChanged);
    // The appState property notifies through inputsChanged, the values derived from it through
    // contentChanged, so both are needed.
    Q_EMIT inputsChanged();
    Q_EMIT contentChanged();
}

void BabyTrackerScreenState::setTexts(AppTexts *texts)
{
    if (texts == _texts)
        return;
    QObject::disconnect(_languageSubscription);
    _texts = texts;
    _childPicker->setTexts(texts);
    _exporter->setTexts(texts);
    _tour->setTexts(texts);
    if (_texts)
        _languageSubscription = connect(_texts, &AppTexts::languageChanged, this, &BabyTrackerScreenState::contentChanged);
    Q_EMIT inputsChanged();
    Q_EMIT contentChanged();
}

AppLocalizations BabyTrackerScreenState::localizations() const
{
    // Falls back to English while no texts object is set, or once it has been destroyed, since
    // _texts is a QPointer.
    return _texts ? _texts->localizations() : AppLocalizations(QStringLiteral("en"));
}

TrackerOverviewInputs BabyTrackerScreenState::overviewInputs() const
{
    TrackerOverviewInputs in { {}, usUnits(), localizations(), _clock() };
    if (_appState)
        in.entries = _appState->trackerEntriesForChild(_appState->currentChildId());
    return in;
}

QString BabyTrackerScreenState::childName() const
{
    return _appState && !_appState->children().isEmpty() ? _appState->currentChild().name() : QString();
}

bool BabyTrackerScreenState::usUnits() const
{
    return _appState && _appState->usesUsMeasurementUnits();
}

QVariantList BabyTrackerScreenState::quickActions() const
{
    const AppLocalizations texts = localizations();
    QVariantList rows;
    for (const QString &action : TrackerTexts::quickActions()) {
        rows << QVariantMap {
            { QStringLiteral("action"), action },
            { QStringLiteral("label"), TrackerTexts::_trackerTypeLabel(texts, action) },
            { QStringLiteral("icon"), TrackerTexts::_iconForType(action) },
        };
    }
    return rows;
}

QVariantList BabyTrackerScreenState::activityLog() const
{
    QVariantList rows;
    if (!_appState)
        return rows;
    const AppLocalizations texts = localizations();
    const bool us = _appState->usesUsMeasurementUnits();
    const QList<BabyTrackerEntry> entries = _appState->trackerEntriesForChild(_appState->currentChildId());
    // first() needs a count within the list, hence the min: of 200 entries the first 80 are shown,
    // of 5 all 5.
    for (const BabyTrackerEntry &entry : entries.first(std::min<qsizetype>(entries.size(), kActivityLogLimit)))
        rows << TrackerEntryRows::row(texts, entry, us, _expanded.contains(entry.id()));
    return rows;
}

bool BabyTrackerScreenState::empty() const
{
    return !_appState || _appState->trackerEntriesForChild(_appState->currentChildId()).isEmpty();
}

void BabyTrackerScreenState::openEntryDialog(TrackerEntryDialogState *dialog, const QString &action)
{
    if (dialog)
        dialog->begin(action, usUnits(), _clock());
}

void BabyTrackerScreenState::saveEntry(TrackerEntryDialogState *dialog)
{
    if (!dialog || !_appState)
        return;
    store([&] { _appState->addTrackerEntry(dialog->draft()); });
}

void BabyTrackerScreenState::deleteEntry(const QString &entryId)
{
    if (!_appState)
        return;
    // The id would otherwise linger in _expanded. Nothing is emitted here; the refresh is left to
    // the app state's changed signal.
    _expanded.remove(entryId);
    store([&] { _appState->removeTrackerEntry(entryId); });
}

void BabyTrackerScreenState::setExpanded(const QString &entryId, bool expanded)
{
    // A repeated call with the same state causes no rebuild.
    if (expanded == _expanded.contains(entryId))
        return;
    if (expanded)
        _expanded.insert(entryId);
    else
        _expanded.remove(entryId);
    // The expanded flag is part of the activityLog rows, so the list must be read again.
    Q_EMIT contentChanged();
}

void BabyTrackerScreenState::openHistory(TrackerHistoryScreenState *history)
{
    if (history && _appState)
        history->begin(_appState->currentChildId(), usUnits());
}

void BabyTrackerScreenState::exportTracker()
{
    if (_appState)
        _exporter->_exportTracker(childName(), _appState->trackerEntriesForChild(_appState->currentChildId()));
}

// Runs one change of the app state and routes its failure to reportStoreFailure with a localized
// text. The callers' lambdas capture by reference, so the operation must not be kept beyond this
// call.
template<typename Operation>
void BabyTrackerScreenState::store(Operation operation)
{
    StoreWrite::run("a tracker change", operation, [this](const QString &error) {
        reportStoreFailure(TrackerTexts::_storeFailure(localizations(), error));
    });
}

// Also receives the child picker's storeFailed, which brings its own message.
void BabyTrackerScreenState::reportStoreFailure(const QString &message)
{
    // The app state changed its memory before the write failed and does not notify: show what it holds now.
    Q_EMIT contentChanged();
    Q_EMIT errorRaised(message);
}
