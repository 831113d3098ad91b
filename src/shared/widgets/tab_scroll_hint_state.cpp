/*
 * Folds scroll metrics into two edge flags, comparing both before storing so that one signal
 * covers a change in either.
 */
#include "shared/widgets/tab_scroll_hint_state.h"

TabScrollHintState::TabScrollHintState(QObject *parent)
    : QObject(parent)
{
}

void TabScrollHintState::updateMetrics(bool horizontal, double offset, double maxExtent)
{
    if (!horizontal)
        return;
    const bool left = offset > kEdgeSlackPx;
    // With maxExtent 100, this holds for offsets below 98.
    const bool right = maxExtent > kEdgeSlackPx && offset < maxExtent - kEdgeSlackPx;
    if (left == _canScrollLeft && right == _canScrollRight)
        return;
    _canScrollLeft = left;
    _canScrollRight = right;
    Q_EMIT hintsChanged();
}
