#pragma once

#include <algorithm>

#include <QQuickItem>

/// Scrolls the tracker screen's list (a Flickable) so that `target`, one of its items, is in view; a target
/// outside the list or already shown is left as it is. Call it once the layouts have placed the target.
inline void scrollTrackerListTo(QQuickItem *list, QQuickItem *target)
{
    if (!list || !target || !list->isAncestorOf(target))
        return;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    const double top = target->mapToItem(content, QPointF()).y();
    const double shown = list->property("contentY").toDouble();
    if (top >= shown && top + target->height() <= shown + list->height())
        return;
    const double most = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
    list->setProperty("contentY", std::clamp(top - 16, 0.0, most));
}
