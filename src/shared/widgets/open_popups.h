#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/**
 * Closes the sheets, dialogs, drawers, menus and tool tips that a view made, wherever they are shown (a popup is
 * drawn in the window's overlay, not inside the view that declares it, so its view cannot simply hide them).
 * Found by ownership: every popup declared in or created for the view is one of its QObject descendants.
 */
class OpenPopups : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    /// Closes every open popup under `owner` (its own and those of its popups); returns how many were open.
    Q_INVOKABLE int closeAllUnder(QObject *owner) const;
    /// How many popups under `owner` are open.
    Q_INVOKABLE int countUnder(QObject *owner) const;
};
