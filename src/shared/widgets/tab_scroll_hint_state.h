#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/**
 * Which edges of a scrollable tab bar hide more tabs. The view feeds it the bar's scroll metrics after each
 * layout, resize and scroll; the flags (and their signal) change only when an edge's answer changes, so
 * scrolling alone re-renders nothing.
 */
class TabScrollHintState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canScrollLeft READ canScrollLeft NOTIFY hintsChanged)
    Q_PROPERTY(bool canScrollRight READ canScrollRight NOTIFY hintsChanged)

public:
    /// Scrolled less than this (logical pixels) from an edge counts as at the edge.
    static constexpr double kEdgeSlackPx = 2.0;

    explicit TabScrollHintState(QObject *parent = nullptr);

    bool canScrollLeft() const { return _canScrollLeft; }
    bool canScrollRight() const { return _canScrollRight; }

    /// `offset` is the scroll position from the start, `maxExtent` the largest offset (0 when everything fits).
    /// Metrics of a vertical scrollable change nothing.
    Q_INVOKABLE void updateMetrics(bool horizontal, double offset, double maxExtent);

Q_SIGNALS:
    void hintsChanged();

private:
    bool _canScrollLeft = false;
    bool _canScrollRight = false;
};
