#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SettingsContext;
class SettingsWorkingCopy;

/**
 * The general tab: language, measurement units, this device's name, the current child's background audio, the
 * reset of every first-time help and the product site's legal pages. The device-name field is filled once, when the
 * page first sees the app state; later changes of the stored name leave the field alone. UI thread only.
 */
class GeneralSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the settings page")
    /// [{ value, label }]: "system" first, then every interface language in the table's order.
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY languageOptionsChanged)
    /// "system" without a chosen language, else the chosen language's canonical code.
    Q_PROPERTY(QString languageValue READ languageValue NOTIFY changed)
    Q_PROPERTY(QVariantList unitOptions READ unitOptions NOTIFY languageOptionsChanged)
    Q_PROPERTY(QString unitMode READ unitMode NOTIFY changed)
    /// Which unit system is in force now.
    Q_PROPERTY(QString unitsNote READ unitsNote NOTIFY changed)
    Q_PROPERTY(QString initialDeviceName READ initialDeviceName NOTIFY initialDeviceNameChanged)
    Q_PROPERTY(bool backgroundAudio READ backgroundAudio NOTIFY changed)

public:
    GeneralSettingsState(SettingsContext &context, SettingsWorkingCopy &workingCopy, QObject *parent = nullptr);

    QVariantList languageOptions() const;
    QString languageValue() const;
    QVariantList unitOptions() const;
    QString unitMode() const;
    QString unitsNote() const;
    const QString &initialDeviceName() const { return _initialDeviceName; }
    bool backgroundAudio() const;

    /// After one turn of the event loop (the caller has taken the keyboard focus away first), and only while the
    /// page lives: "system" gives back the system language, a code chooses that language. Empty: nothing.
    Q_INVOKABLE void changeLocale(const QString &choice);
    Q_INVOKABLE void setUnitMode(const QString &mode);
    /// The field's text as typed: AppState trims it and stores the generic device name for a blank one.
    Q_INVOKABLE void saveDeviceName(const QString &text);
    Q_INVOKABLE void setBackgroundAudio(bool on);
    /// Already confirmed by the user; says so when done.
    Q_INVOKABLE void resetFirstTimeHelp();
    /// "https://<site>/<path>", the site's root for an empty path; invalid when the site setting is unusable.
    Q_INVOKABLE static QUrl sitePageUrl(const QString &path);
    /// Opens it in the browser; what the browser does is not followed.
    Q_INVOKABLE static void openSitePage(const QString &path);

Q_SIGNALS:
    void changed();
    void languageOptionsChanged();
    void initialDeviceNameChanged();

private:
    void _fillDeviceNameOnce();

    SettingsContext &_context;
    SettingsWorkingCopy &_workingCopy;
    QString _initialDeviceName;
    bool _deviceNameFilled = false;
};
