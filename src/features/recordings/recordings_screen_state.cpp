/*
 * Connects the folder listing, the child filter, the delayed delete and the row model behind the
 * recordings screen. A refresh starts the lister, whose result arrives in listed and is kept
 * unfiltered in _items; rebuild then derives the model's rows from it. Changes of the app state or
 * the child choice run rebuild on the kept listing, without reading the folders again. A finished
 * delete asks for a new listing whether it succeeded or not.
 */
#include "features/recordings/recordings_screen_state.h"

#include <QVariantMap>

#include "features/recordings/capture_filter.h"
#include "features/recordings/capture_tile.h"
#include "services/storage/capture_file_names.h"

// The model gets a function that looks up the words when a subtitle is read, so a change of
// language needs no new rows.
RecordingsScreenState::RecordingsScreenState(QObject *parent)
    : QObject(parent)
    , _model([this](const CaptureItem &item) { return CaptureTile::subtitle(item, text(QStringLiteral("video")),
                                                                            text(QStringLiteral("snapshot"))); })
{
    connect(&_lister, &CaptureLister::listed, this, &RecordingsScreenState::listed);
    // empty() is false while a listing runs, so a start or an end can change it even when the row
    // count stays the same.
    connect(&_lister, &CaptureLister::runningChanged, this, [this] {
        Q_EMIT loadingChanged();
        setEmpty();
    });
    connect(&_model, &CapturesModel::countChanged, this, &RecordingsScreenState::setEmpty);
    connect(&_deleteStep, &CaptureDeleteStep::finished, this, &RecordingsScreenState::deleteFinished);
}

void RecordingsScreenState::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    // Drops the old state's connections to this object, so its later changes no longer rebuild the
    // rows. The QPointer is null if that state has already been destroyed.
    if (_appState)
        _appState->disconnect(this);
    _appState = state;
    if (_appState) {
        connect(_appState, &AppState::changed, this, [this] {
            Q_EMIT childChoicesChanged();
            rebuild();
        });
        // Only setting a state lists the folders; its later changes just filter the kept listing
        // again.
        refresh();
    }
    Q_EMIT appStateChanged();
    Q_EMIT childChoicesChanged();
}

void RecordingsScreenState::setTexts(AppTexts *texts)
{
    if (texts == _texts)
        return;
    if (_texts)
        _texts->disconnect(this);
    _texts = texts;
    if (_texts) {
        connect(_texts, &AppTexts::languageChanged, this, [this] {
            Q_EMIT childChoicesChanged();
            _model.refreshTexts();
        });
    }
    Q_EMIT textsChanged();
    Q_EMIT childChoicesChanged();
    _model.refreshTexts();
}

QString RecordingsScreenState::text(const QString &key) const
{
    // Without texts the key itself is shown.
    return _texts ? _texts->t(key) : key;
}

QVariantList RecordingsScreenState::childChoices() const
{
    QVariantList choices { QVariantMap { { QStringLiteral("value"), CaptureFilter::kAll },
        { QStringLiteral("text"), text(QStringLiteral("allChildren")) } } };
    if (!_appState)
        return choices;
    for (const ChildProfile &child : _appState->children())
        choices.append(QVariantMap { { QStringLiteral("value"), child.id() }, { QStringLiteral("text"), child.name() } });
    return choices;
}

int RecordingsScreenState::childChoiceIndex() const
{
    if (!_appState || _childFilter == CaptureFilter::kAll)
        return 0;
    const ChildProfile *child
        = CaptureFilter::filteringChild(_childFilter, _appState->children(), _appState->currentChild());
    const QList<ChildProfile> &children = _appState->children();
    for (qsizetype i = 0; i < children.size(); ++i) {
        // Entry 0 is "all", so the child at position i is entry i + 1: the second child gives 2.
        if (children.at(i).id() == child->id())
            return int(i) + 1;
    }
    return 0;
}

void RecordingsScreenState::chooseChild(const QString &value)
{
    const QString choice = value.isEmpty() ? CaptureFilter::kAll : value;
    if (choice == _childFilter)
        return;
    _childFilter = choice;
    Q_EMIT childChoicesChanged();
    rebuild();
}

void RecordingsScreenState::refresh()
{
    if (!_appState)
        return;
    // The current child's settings decide where the captures live.
    _lister.start(_appState->monitorSettings());
}

void RecordingsScreenState::listed(const QList<CaptureItem> &items)
{
    // Kept whole, with files of other children too, so that another choice can be shown without a
    // new listing.
    _items = items;
    rebuild();
}

void RecordingsScreenState::rebuild()
{
    if (!_appState) {
        _model.setItems({});
        return;
    }
    QList<CaptureItem> listed;
    // A listing made while a delete waits still holds the file: its row stays gone.
    for (const CaptureItem &item : std::as_const(_items)) {
        if (!_deleteStep.pending(item.path))
            listed.append(item);
    }
    const QString key = CaptureFilter::keyFor(_childFilter, _appState->children(), _appState->currentChild());
    _model.setItems(CaptureFilter::apply(listed, key));
}

void RecordingsScreenState::setEmpty()
{
    // _empty holds the value last announced; comparing with it keeps emptyChanged to real changes,
    // though several signals lead here.
    if (empty() == _empty)
        return;
    _empty = empty();
    Q_EMIT emptyChanged();
}

void RecordingsScreenState::deleteItem(const QString &path)
{
    // The kept listing loses the file as well as the model, since each rebuild starts from _items
    // and not from the rows on screen.
    _items.removeIf([&path](const CaptureItem &item) { return item.path == path; });
    _model.removePath(path);
    _deleteStep.start(path);
}

void RecordingsScreenState::deleteFinished(const QString &, const QString &error)
{
    // An empty error text means the file was deleted.
    if (error.isEmpty()) {
        Q_EMIT snackBarRequested(text(QStringLiteral("recordingDeleted")));
        refresh();
        return;
    }
    // The row was removed before the outcome was known; a new listing lets a file that is still
    // there appear again.
    refresh();
    const QString language = _texts ? _texts->language() : QStringLiteral("en");
    Q_EMIT snackBarRequested(AppTexts::labelledText(text(QStringLiteral("recordingDeleteFailed")), error, language));
}

void RecordingsScreenState::shareItem(const QString &path)
{
    Q_EMIT shareRequested(path, CaptureFileNames::kShareText);
}
