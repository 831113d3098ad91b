#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SettingsContext;
class SettingsWorkingCopy;

/**
 * The smartwatch tab: how the viewer looks on a watch-sized window, for the current child: the display mode and
 * seven switches. Every choice is the working copy's edit step. UI thread only.
 */
class SmartwatchSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the settings page")
    /// [{ value, text, icon }]: the three display modes.
    Q_PROPERTY(QVariantList displayModeOptions READ displayModeOptions NOTIFY languageChanged)
    Q_PROPERTY(QString displayMode READ displayMode NOTIFY changed)
    /// [{ field, title, help, on }]: the seven switches in their order.
    Q_PROPERTY(QVariantList switches READ switches NOTIFY changed)

public:
    SmartwatchSettingsState(SettingsContext &context, SettingsWorkingCopy &workingCopy, QObject *parent = nullptr);

    QVariantList displayModeOptions() const;
    QString displayMode() const;
    QVariantList switches() const;

    /// One of the three modes' values; any other value changes nothing.
    Q_INVOKABLE void chooseDisplayMode(const QString &mode);
    /// `field` is one of the switches' fields; any other name changes nothing.
    Q_INVOKABLE void setSwitch(const QString &field, bool on);

Q_SIGNALS:
    void changed();
    void languageChanged();

private:
    SettingsContext &_context;
    SettingsWorkingCopy &_workingCopy;
};
