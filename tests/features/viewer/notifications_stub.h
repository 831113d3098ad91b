/*
 * Answers on D-Bus as the desktop's notification service and keeps the texts of each Notify call
 * in a list, in the order they came, for a test to read back.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

/// A desktop notification service that keeps every notification it is asked to show.
class NotificationsStub : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown
    {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
    };

    /// Serves it on `bus` under the service's well-known name.
    bool serveOn(QDBusConnection bus)
    {
        // The name is claimed first: if the bus refuses it, the object is not registered and the
        // result is false.
        return bus.registerService(QStringLiteral("org.freedesktop.Notifications"))
            && bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                QDBusConnection::ExportScriptableSlots);
    }

    QList<Shown> shown;

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString &appName, uint replacesId, const QString &, const QString &summary,
        const QString &body, const QStringList &, const QVariantMap &, int)
    {
        shown.append({ appName, replacesId, summary, body });
        // The id is the list's new length, 1 for the first call and 2 for the second. A replacesId
        // is only recorded: the earlier entry stays.
        return uint(shown.size());
    }
    Q_SCRIPTABLE QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("stub");
    }
};
