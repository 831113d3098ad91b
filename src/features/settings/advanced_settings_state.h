#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SettingsContext;

/**
 * The advanced tab: the routing region (chosen by hand, or detected in the background with the page following
 * the result) and beta testing. Turning beta testing on is confirmed by the view before it calls
 * setBetaTestingEnabled. UI thread only.
 */
class AdvancedSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the settings page")
    /// [{ value, label }]: the 13 regions in the table's order.
    Q_PROPERTY(QVariantList regionOptions READ regionOptions NOTIFY languageChanged)
    Q_PROPERTY(QString region READ region NOTIFY changed)
    Q_PROPERTY(bool regionAutoDetected READ regionAutoDetected NOTIFY changed)
    Q_PROPERTY(bool betaTestingEnabled READ betaTestingEnabled NOTIFY changed)

public:
    explicit AdvancedSettingsState(SettingsContext &context, QObject *parent = nullptr);

    QVariantList regionOptions() const;
    QString region() const;
    bool regionAutoDetected() const;
    bool betaTestingEnabled() const;

    Q_INVOKABLE void chooseRegion(const QString &regionId);
    /// Starts a detection and returns; its result (or its failure to be stored) arrives through the app state.
    Q_INVOKABLE void detectRegion();
    Q_INVOKABLE void setBetaTestingEnabled(bool on);

Q_SIGNALS:
    void changed();
    void languageChanged();

private:
    SettingsContext &_context;
};
