#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SettingsContext;

/**
 * The trusted viewer devices as the general tab's row and its dialog show them: ids in ascending text order, each
 * titled by its stored name (trimmed) or the generic viewer-device text, with the id under it. Removing and
 * clearing act at once, without asking. Follows the app state live. UI thread only.
 */
class TrustedDevicesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the settings page")
    Q_PROPERTY(int count READ count NOTIFY changed)
    /// [{ id, title, subtitle }] in display order.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    /// "<count> trusted" for the row.
    Q_PROPERTY(QString countText READ countText NOTIFY changed)

public:
    explicit TrustedDevicesState(SettingsContext &context, QObject *parent = nullptr);

    int count() const;
    QVariantList devices() const;
    QString countText() const;

    Q_INVOKABLE void remove(const QString &deviceId);
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void changed();

private:
    SettingsContext &_context;
};
