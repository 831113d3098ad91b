#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "models/baby_monitor_settings.h"

class SettingsWorkingCopy;

/**
 * The connections tab: the LAN server's port, the direct route's network name and password, and the custom
 * streaming server, all of the current child and all saved through the working copy's edit step.
 *
 * The text fields are filled from the stored values only at certain moments, so that what the user types is not
 * replaced on every change: the port field whenever the stored port changes (and after each submit, so that a
 * corrected port is shown), the other fields when the current child changes. The password and the token pass
 * through here only on their way to AppState, which keeps them in the secure store. UI thread only.
 */
class ConnectionsSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the settings page")
    Q_PROPERTY(QString portText READ portText NOTIFY portFieldReset)
    Q_PROPERTY(QString networkName READ networkName NOTIFY fieldsReset)
    Q_PROPERTY(QString networkPassword READ networkPassword NOTIFY fieldsReset)
    Q_PROPERTY(QString publishUrl READ publishUrl NOTIFY fieldsReset)
    Q_PROPERTY(QString playbackUrl READ playbackUrl NOTIFY fieldsReset)
    Q_PROPERTY(QString bearerToken READ bearerToken NOTIFY fieldsReset)
    Q_PROPERTY(int networkNameMaxLength READ networkNameMaxLength CONSTANT)
    Q_PROPERTY(int networkPasswordMaxLength READ networkPasswordMaxLength CONSTANT)
    Q_PROPERTY(bool customServerEnabled READ customServerEnabled NOTIFY changed)
    /// [{ value, label }]: the server kinds the camera can publish to.
    Q_PROPERTY(QVariantList serverTypeOptions READ serverTypeOptions CONSTANT)
    Q_PROPERTY(QString serverType READ serverType NOTIFY changed)
    Q_PROPERTY(bool useSsl READ useSsl NOTIFY changed)
    Q_PROPERTY(bool lowLatency READ lowLatency NOTIFY changed)

public:
    /// What the fields let the user type.
    static constexpr int kNetworkNameMaxLength = BabyMonitorSettings::kMaxSsidLength;
    static constexpr int kNetworkPasswordMaxLength = BabyMonitorSettings::kMaxPasswordLength;
    static int networkNameMaxLength() { return kNetworkNameMaxLength; }
    static int networkPasswordMaxLength() { return kNetworkPasswordMaxLength; }

    explicit ConnectionsSettingsState(SettingsWorkingCopy &workingCopy, QObject *parent = nullptr);

    QString portText() const;
    QString networkName() const;
    QString networkPassword() const;
    QString publishUrl() const;
    QString playbackUrl() const;
    QString bearerToken() const;
    bool customServerEnabled() const;
    static QVariantList serverTypeOptions();
    QString serverType() const;
    bool useSsl() const;
    bool lowLatency() const;

    /// Each change of the port field's text: stored only when it is already a usable port.
    Q_INVOKABLE void typePort(const QString &text);
    /// Enter or done in the port field: always stores a usable port, and the field shows it.
    Q_INVOKABLE void submitPort(const QString &text);
    Q_INVOKABLE void typeNetworkName(const QString &text);
    Q_INVOKABLE void typeNetworkPassword(const QString &text);
    /// Off also turns the custom server's route off; on leaves the route as it was.
    Q_INVOKABLE void setCustomServerEnabled(bool on);
    Q_INVOKABLE void chooseServerType(const QString &type);
    Q_INVOKABLE void typePublishUrl(const QString &text);
    Q_INVOKABLE void typePlaybackUrl(const QString &text);
    Q_INVOKABLE void typeBearerToken(const QString &text);
    /// A text field was left: what was typed in it is saved now rather than when typing would have paused.
    Q_INVOKABLE void finishTyping();
    Q_INVOKABLE void setUseSsl(bool on);
    Q_INVOKABLE void setLowLatency(bool on);

Q_SIGNALS:
    void changed();
    /// The port field takes portText again.
    void portFieldReset();
    /// The network, address and token fields take their stored values again (another child is current).
    void fieldsReset();

private:
    const BabyMonitorSettings &_settings() const;
    void _follow();
    void _edit(const BabyMonitorSettings::Changes &changes);

    SettingsWorkingCopy &_workingCopy;
    QString _shownChildId;
    int _shownPort = 0;
};
