#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"

/**
 * The home's first-run coach: two steps, the start button (this computer as the camera), then the add button
 * (this computer as a viewer): the floating one once a camera is saved, else the empty list's. Offered after
 * onboarding until the current coach version is recorded as seen, which only finishing the second step does; a
 * coach taken away (a link connecting) or cut short by quitting comes back at the next start. Shown only while
 * the Home tab is selected.
 */
class HomeCoach : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the home screen's state")
    /// -1 while no coach runs, else 0 or 1.
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    /// Whether the coach's turn among the start tasks has come (whatever it then found to do).
    Q_PROPERTY(bool asked READ asked NOTIFY askedChanged)
    /// The target of the step: "start", "emptyList" or "addButton".
    Q_PROPERTY(QString targetKey READ targetKey NOTIFY targetKeyChanged)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY stepChanged)
    Q_PROPERTY(QString bodyKey READ bodyKey NOTIFY stepChanged)
    Q_PROPERTY(QString buttonKey READ buttonKey NOTIFY stepChanged)

public:
    explicit HomeCoach(QObject *parent = nullptr);

    void setAppState(AppState *state);
    void setHomeTabSelected(bool selected);

    int step() const { return _step; }
    bool shown() const { return _step >= 0 && _homeTabSelected; }
    bool asked() const { return _asked; }
    QString targetKey() const;
    QString titleKey() const;
    QString bodyKey() const;
    QString buttonKey() const;

    /// The coach's turn among the start tasks: step 0, if it is still to be seen.
    Q_INVOKABLE void maybeShow();
    /// What the card's button and the copy on the target do: the next step, or finishing and recording it.
    Q_INVOKABLE void next();
    /// Taken away without being recorded.
    Q_INVOKABLE void remove();

    /// Frame and card for `step` in an overlay `width` x `height` with safe insets: hasTarget, frame (the grown
    /// rectangle), cardTop, and path (the backdrop's outline, whole: it takes every tap). `target` is the target's
    /// box (in the overlay's coordinates when `inOverlay`, else the screen's), empty while it is not laid out.
    Q_INVOKABLE static QVariantMap layout(int step, const QRectF &target, bool inOverlay, double width,
        double height, double topInset, double bottomInset);

Q_SIGNALS:
    void stepChanged();
    void shownChanged();
    void askedChanged();
    void targetKeyChanged();

private:
    void setStep(int step);

    QPointer<AppState> _appState;
    QMetaObject::Connection _stateSubscription;
    int _step = -1;
    bool _homeTabSelected = true;
    bool _camerasSaved = false;
    bool _asked = false;
};
