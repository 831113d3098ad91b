/*
 * Runs the tour as a small state machine around the step index, which is -1 while no tour is
 * running. Each step asks the view to scroll, waits for scrollFinished(), lets the layout settle
 * on a timer and then shows the overlay. The view must answer every scroll request, or the step
 * never settles. The hole computed by layout() is kept for the hit test in contains().
 */
#include "features/tracker/tracker_tour_state.h"

#include <QPainterPath>

#include "features/features_log.h"
#include "features/tracker/tracker_coach_geometry.h"
#include "features/store_write.h"
#include "shared/widgets/coach_geometry.h"

namespace {

struct Step
{
    const char *title;
    const char *body;
    double alignment;
};

// The order is the step order, and the row index is passed to the geometry as the step. A row
// missing from the table would compile and leave null text keys.
constexpr Step kSteps[TrackerTourState::kStepCount] = {
    { "trackerCoachActionsTitle", "trackerCoachActionsBody", 0.14 },
    { "trackerCoachCalendarTitle", "trackerCoachCalendarBody", 0.12 },
    { "trackerCoachGraphsTitle", "trackerCoachGraphsBody", 0.22 },
    { "trackerCoachExportTitle", "trackerCoachExportBody", 0.82 },
};

} // namespace

TrackerTourState::TrackerTourState(QObject *parent)
    : QObject(parent)
{
    _settle.setSingleShot(true);
    _settle.setInterval(kSettleMs);
    // The screen may have been hidden during the wait, so this is checked again. The revision
    // rises before the overlay shows, so a view bound to it can measure the target in its final
    // place first.
    connect(&_settle, &QTimer::timeout, this, [this] {
        if (!_screenShown || _step < 0)
            return;
        ++_layoutRevision;
        Q_EMIT layoutRevisionChanged();
        setOverlayShown(true);
    });
}

QString TrackerTourState::text(const char *key) const
{
    const QString name = QString::fromLatin1(key);
    // Without texts, or once they are destroyed, the English ones are used.
    return _texts ? _texts->localizations().t(name) : AppLocalizations(QStringLiteral("en")).t(name);
}

QString TrackerTourState::title() const
{
    // Bindings also read this while no tour runs; the step is then -1 and the first row stands in
    // for it.
    return text(kSteps[std::max(_step, 0)].title);
}

QString TrackerTourState::body() const
{
    return text(kSteps[std::max(_step, 0)].body);
}

QString TrackerTourState::counter() const
{
    return QStringLiteral("%1 / %2").arg(std::max(_step, 0) + 1).arg(kStepCount);
}

void TrackerTourState::setScreenShown(bool shown)
{
    if (shown == _screenShown)
        return;
    _screenShown = shown;
    Q_EMIT screenShownChanged();
}

double TrackerTourState::alignment(int step)
{
    return kSteps[std::clamp(step, 0, kStepCount - 1)].alignment;
}

double TrackerTourState::scrollOffset(
    double targetTop, double targetHeight, double viewportHeight, double contentHeight) const
{
    return TrackerCoachGeometry::scrollOffset(targetTop, targetHeight, viewportHeight, contentHeight,
        alignment(_step));
}

QVariantMap TrackerTourState::layout(const QRectF &target, double width, double height)
{
    const TrackerCoachGeometry g = TrackerCoachGeometry::compute(std::max(_step, 0), target, QSizeF(width, height));
    // contains() tests against the hole of the latest layout() call; before the first one the hole
    // is empty and every point counts as backdrop.
    _hole = g.hole;
    return { { QStringLiteral("hole"), g.hole }, { QStringLiteral("cardLeft"), g.cardLeft },
        { QStringLiteral("cardTop"), g.cardTop }, { QStringLiteral("cardWidth"), g.cardWidth },
        { QStringLiteral("path"),
            CoachGeometry::backdropPath(width, height, g.hole, TrackerCoachGeometry::kCornerRadius) } };
}

bool TrackerTourState::contains(const QPointF &point) const
{
    QPainterPath hole;
    hole.addRoundedRect(_hole, TrackerCoachGeometry::kCornerRadius, TrackerCoachGeometry::kCornerRadius);
    return !hole.contains(point);
}

void TrackerTourState::maybeStart()
{
    if (_started || !_screenShown || !_appState || _appState->trackerHelpSeen())
        return;
    // Set only once all conditions hold, so a call that came too early can be repeated. It is
    // never reset, which keeps the tour to one start per object.
    _started = true;
    showStep(0);
}

void TrackerTourState::showStep(int step)
{
    if (!_screenShown)
        return;
    _step = step;
    // Set before the signals, because a view that need not scroll may answer scrollFinished() from
    // within scrollRequested(). Stopping the timer keeps the previous step's wait from ending on
    // this step.
    _scrolling = true;
    _settle.stop();
    Q_EMIT stepChanged();
    Q_EMIT scrollRequested(step, alignment(step));
}

void TrackerTourState::scrollFinished()
{
    // An answer without a pending scroll, such as a second one for the same step, does not restart
    // the wait.
    if (!_scrolling)
        return;
    _scrolling = false;
    if (_screenShown && _step >= 0)
        _settle.start();
}

void TrackerTourState::next()
{
    if (_step < 0)
        return;
    if (_step < kStepCount - 1)
        showStep(_step + 1);
    else
        finish();
}

void TrackerTourState::finish()
{
    if (_step < 0)
        return;
    _settle.stop();
    _scrolling = false;
    // The overlay goes before the step is reset, since at -1 the title and body fall back to the
    // first step's texts and would appear in the closing card.
    setOverlayShown(false);
    _step = -1;
    Q_EMIT stepChanged();
    if (!_appState)
        return;
    // The tour ends either way; it comes back at the next start, which is all a lost write costs.
    StoreWrite::run("the tracker help flag", [this] { _appState->markTrackerHelpSeen(); });
}

void TrackerTourState::setOverlayShown(bool shown)
{
    if (shown == _overlayShown)
        return;
    _overlayShown = shown;
    Q_EMIT overlayShownChanged();
}
