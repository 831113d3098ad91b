#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class CaptureStorageService;
class SettingsContext;
class SettingsWorkingCopy;

/**
 * The storage tab: where the current child's recordings and snapshots go and how long one recording may last.
 * "custom" without a folder keeps the automatic folder in use until one is chosen.
 *
 * While the tab is shown (`active`), the capture folder is looked up after every change of the working copy, one
 * turn of the event loop later, as a lookup that may take its time: the row says "loading" until the first answer,
 * and a folder that cannot be made shows why rather than "loading" for ever. The lookup creates a missing folder,
 * so it waits until the tab is shown. UI thread only.
 */
class StorageSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the settings page")
    /// [{ value, text, icon }]: "automatic" and "custom".
    Q_PROPERTY(QVariantList modeOptions READ modeOptions NOTIFY languageChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    /// Whether the choose-folder button is offered: only in custom mode.
    Q_PROPERTY(bool choosesFolder READ choosesFolder NOTIFY changed)
    /// The location row's subtitle: the folder's path, "loading", or why the folder cannot be used.
    Q_PROPERTY(QString locationText READ locationText NOTIFY locationChanged)
    /// [{ value, label }]: 1, 5, 10, 30 and 60 minutes; the values are texts, as the dropdown compares texts.
    Q_PROPERTY(QVariantList recordLengthOptions READ recordLengthOptions NOTIFY languageChanged)
    Q_PROPERTY(QString recordLength READ recordLength NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    StorageSettingsState(SettingsContext &context, SettingsWorkingCopy &workingCopy,
                         const CaptureStorageService &storage, QObject *parent = nullptr);

    QVariantList modeOptions() const;
    QString mode() const;
    bool choosesFolder() const;
    QString locationText() const;
    QVariantList recordLengthOptions() const;
    QString recordLength() const;
    bool active() const { return _active; }
    void setActive(bool active);

    /// `recordLength1Hour` for 60, else `recordLengthMinutes` with the number, in the interface language.
    QString _recordLengthLabel(int minutes) const;

    /// "automatic" or "custom"; any other value changes nothing.
    Q_INVOKABLE void chooseMode(const QString &mode);
    /// The folder the picker gave (a local file URL): custom mode with that folder. A cancelled picker calls
    /// nothing, so mode and folder stay as they were.
    Q_INVOKABLE void chooseFolder(const QUrl &folder);
    /// One of the five lengths, as text; anything else changes nothing.
    Q_INVOKABLE void chooseRecordLength(const QString &minutes);

Q_SIGNALS:
    void changed();
    void languageChanged();
    void locationChanged();
    void activeChanged();

private:
    void _scheduleLookup();
    void _lookUpLocation();

    SettingsContext &_context;
    SettingsWorkingCopy &_workingCopy;
    const CaptureStorageService &_storage;
    bool _active = false;
    bool _lookupPending = false;
    bool _answered = false;
    QString _location;
    QString _locationError;
};
