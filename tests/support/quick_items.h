#pragma once

#include <QLatin1String>
#include <QQuickItem>

/// The first item named `name` in the tree under `from` (itself included).
inline QQuickItem *findItem(QQuickItem *from, QLatin1String name)
{
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

/// The first item named `name` that is visible itself, in the tree under `from` (itself included).
inline QQuickItem *findVisibleItem(QQuickItem *from, QLatin1String name)
{
    if (from->objectName() == name && from->isVisible())
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findVisibleItem(child, name))
            return found;
    }
    return nullptr;
}
