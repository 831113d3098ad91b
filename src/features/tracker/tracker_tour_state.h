#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"

/**
 * The tracker's first-run tour: four steps (quick-add panel, history button, chart pager, export button), each
 * scrolled into view by the screen, then shown after a short settle, until Skip or Done marks the help seen.
 * A screen that goes away mid-tour marks nothing, so the next tracker screen runs it again. Starts at most once
 * per screen. The view scrolls when asked (scrollRequested) and answers scrollFinished(); the overlay shows while
 * overlayShown.
 *
 * The state also serves as the overlay's containment mask: contains() is true on the backdrop, false in the hole,
 * so clicks in the hole reach the page.
 */
class TrackerTourState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the tracker screen")
    Q_PROPERTY(bool started READ started NOTIFY stepChanged)
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY overlayShownChanged)
    Q_PROPERTY(QString title READ title NOTIFY stepChanged)
    Q_PROPERTY(QString body READ body NOTIFY stepChanged)
    Q_PROPERTY(QString counter READ counter NOTIFY stepChanged)
    Q_PROPERTY(bool lastStep READ lastStep NOTIFY stepChanged)
    Q_PROPERTY(bool screenShown READ screenShown WRITE setScreenShown NOTIFY screenShownChanged)
    /// Changes whenever the overlay is to be laid out again (a new step, or its target settled in place).
    Q_PROPERTY(int layoutRevision READ layoutRevision NOTIFY layoutRevisionChanged)

public:
    static constexpr int kStepCount = 4;
    static constexpr int kSettleMs = 80;
    static constexpr int kScrollMs = 520;

    explicit TrackerTourState(QObject *parent = nullptr);

    void setAppState(AppState *state) { _appState = state; }
    void setTexts(AppTexts *texts) { _texts = texts; }

    bool started() const { return _started; }
    int step() const { return _step; }
    bool overlayShown() const { return _overlayShown; }
    QString title() const;
    QString body() const;
    QString counter() const;
    bool lastStep() const { return _step == kStepCount - 1; }
    bool screenShown() const { return _screenShown; }
    int layoutRevision() const { return _layoutRevision; }
    void setScreenShown(bool shown);

    /// The scroll alignment of a step's target (0 its top at the top, 1 its bottom at the bottom).
    Q_INVOKABLE static double alignment(int step);
    Q_INVOKABLE double scrollOffset(double targetTop, double targetHeight, double viewportHeight,
        double contentHeight) const;
    /// Hole, card and backdrop outline for the current step: hole (rect), cardLeft, cardTop, cardWidth, path.
    Q_INVOKABLE QVariantMap layout(const QRectF &target, double width, double height);
    /// True outside the hole (on the backdrop): the overlay takes those clicks and does nothing with them.
    Q_INVOKABLE bool contains(const QPointF &point) const;

    Q_INVOKABLE void maybeStart();
    Q_INVOKABLE void scrollFinished();
    Q_INVOKABLE void next();
    Q_INVOKABLE void finish();

Q_SIGNALS:
    void stepChanged();
    void overlayShownChanged();
    void screenShownChanged();
    void layoutRevisionChanged();
    /// Scroll the step's target to its alignment (animated), then call scrollFinished().
    void scrollRequested(int step, double alignment);

private:
    void showStep(int step);
    void setOverlayShown(bool shown);
    QString text(const char *key) const;

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
    QTimer _settle;
    QRectF _hole;
    bool _started = false;
    bool _screenShown = true;
    bool _overlayShown = false;
    bool _scrolling = false;
    int _step = -1;
    int _layoutRevision = 0;
};
