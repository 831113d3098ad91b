/*
 * Moves the coach from idle through its two cards and back, and tells the view what changed.
 * maybeShow() starts it, next() advances it and finally records it, and remove() ends it
 * unrecorded; all three go through setStep(), the one place that changes the step. The app state
 * and the selected tab feed in separately, through setAppState() and setHomeTabSelected().
 */
#include "features/home/home_coach.h"

#include "features/features_log.h"
#include "features/home/home_coach_geometry.h"
#include "features/store_write.h"
#include "shared/widgets/coach_geometry.h"

HomeCoach::HomeCoach(QObject *parent)
    : QObject(parent)
{
}

void HomeCoach::setAppState(AppState *state)
{
    QObject::disconnect(_stateSubscription);
    _appState = state;
    // Signals only when the history turns from empty to filled or back, the one thing in the state
    // the target key depends on.
    const auto follow = [this] {
        const bool saved = _appState && !_appState->history().isEmpty();
        if (saved == std::exchange(_camerasSaved, saved))
            return;
        Q_EMIT targetKeyChanged();
    };
    if (state)
        _stateSubscription = connect(state, &AppState::changed, this, follow);
    // Run once at once: the new state, or none, may already differ from the remembered flag
    // without sending a change.
    follow();
}

void HomeCoach::setHomeTabSelected(bool selected)
{
    const bool wasShown = shown();
    _homeTabSelected = selected;
    if (shown() != wasShown)
        Q_EMIT shownChanged();
}

QString HomeCoach::targetKey() const
{
    if (_step < 1)
        return QStringLiteral("start");
    return _camerasSaved ? QStringLiteral("addButton") : QStringLiteral("emptyList");
}

QString HomeCoach::titleKey() const
{
    return _step == 1 ? QStringLiteral("viewCameraCoachTitle") : QStringLiteral("startCameraCoachTitle");
}

QString HomeCoach::bodyKey() const
{
    return _step == 1 ? QStringLiteral("viewCameraCoachBody") : QStringLiteral("startCameraCoachBody");
}

QString HomeCoach::buttonKey() const
{
    return _step == 1 ? QStringLiteral("ok") : QStringLiteral("next");
}

void HomeCoach::maybeShow()
{
    if (!std::exchange(_asked, true))
        Q_EMIT askedChanged();
    // A seen version equal to or above the current one keeps the coach away, so raising
    // kHomeCoachVersion offers it again.
    if (!_appState || !_appState->onboardingSeen() || _appState->homeCoachVersionSeen() >= AppState::kHomeCoachVersion)
        return;
    setStep(0);
}

void HomeCoach::next()
{
    if (_step < 0)
        return;
    if (_step == 0) {
        setStep(1);
        return;
    }
    setStep(-1);
    if (!_appState)
        return;
    // The coach is over for this run either way; a lost write only offers it again next time.
    StoreWrite::run("the home coach flag", [this] { _appState->markHomeCoachSeen(); });
}

void HomeCoach::remove()
{
    setStep(-1);
}

void HomeCoach::setStep(int step)
{
    if (step == _step)
        return;
    // Both values derive from _step, so they are read before it changes. On the Home tab, going
    // from -1 to 0 changes only shown, 0 to 1 only the target, and 1 to -1 both.
    const bool wasShown = shown();
    const QString wasTarget = targetKey();
    _step = step;
    Q_EMIT stepChanged();
    if (targetKey() != wasTarget)
        Q_EMIT targetKeyChanged();
    if (shown() != wasShown)
        Q_EMIT shownChanged();
}

QVariantMap HomeCoach::layout(int shownStep, const QRectF &target, bool inOverlay, double width, double height,
    double topInset, double bottomInset)
{
    // A step of -1 is laid out like step 0.
    const int step = std::max(shownStep, 0);
    std::optional<QRectF> frame;
    // A box without area yields no frame, and step 0 then falls back to the card's place near the
    // bottom.
    if (target.width() > 0 && target.height() > 0)
        frame = HomeCoachGeometry::frame(target, inOverlay);
    const double top = HomeCoachGeometry::cardTop(step, height, topInset, bottomInset, frame,
        HomeCoachGeometry::assumedCardHeight(step));
    return { { QStringLiteral("hasTarget"), frame.has_value() }, { QStringLiteral("frame"), frame.value_or(QRectF()) },
        { QStringLiteral("cardTop"), top },
        { QStringLiteral("path"), CoachGeometry::backdropPath(width, height, QRectF(), 0) } };
}
