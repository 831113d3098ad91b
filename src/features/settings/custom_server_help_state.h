#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/**
 * The custom streaming server's help page: its copyable examples and the copy itself. The address examples keep
 * "{streamId}" as the user types it into the connections tab; the camera fills it in when it publishes. UI thread
 * only (the clipboard).
 */
class CustomServerHelpState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// [{ labelKey, value }] in the order the page shows them.
    Q_PROPERTY(QVariantList examples READ examples CONSTANT)

public:
    using QObject::QObject;

    static QString dockerCommand();
    static QString publishUrlExample();
    static QString playbackUrlExample();
    static QVariantList examples();

    /// Puts `text` on the system clipboard as it is.
    Q_INVOKABLE static void copy(const QString &text);
};
