#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "features/settings/lullaby_preview.h"

class MonitorAudioService;
class SettingsContext;
class SettingsWorkingCopy;

/**
 * The lullabies tab: the current child's lullaby, a preview of any track on the page's own player (listening to a
 * track also selects it), importing an audio file into the app's library and removing imported tracks. The
 * library is the app state's, built-in tracks first. The view's file picker hands its choice to importLullaby; a
 * cancelled picker calls nothing. UI thread only.
 */
class LullabySettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the settings page")
    /// [{ value, label }]: every track, in the library's order.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QString selectedLullabyId READ selectedLullabyId NOTIFY changed)
    /// [{ id, name, builtIn, subtitle, previewing }] in the library's order.
    Q_PROPERTY(QVariantList tracks READ tracks NOTIFY changed)
    /// The file picker's filter: common audio files.
    Q_PROPERTY(QStringList audioFileFilters READ audioFileFilters NOTIFY changed)

public:
    LullabySettingsState(SettingsContext &context, SettingsWorkingCopy &workingCopy, MonitorAudioService &player,
                         QObject *parent = nullptr);

    QVariantList options() const;
    QString selectedLullabyId() const;
    QVariantList tracks() const;
    QStringList audioFileFilters() const;
    const QString &previewingId() const { return _preview.previewingId(); }

    Q_INVOKABLE void chooseLullaby(const QString &lullabyId);
    /// Selects the track, then stops its preview when it plays, else plays it at the current lullaby volume.
    Q_INVOKABLE void togglePreview(const QString &lullabyId);
    /// The file the picker gave (a local file URL): copied into the library and added, not selected.
    Q_INVOKABLE void importLullaby(const QUrl &picked);
    /// An imported track: its preview ends, it leaves the library (and the selection, for the default track), and
    /// its file is deleted. Built-in tracks stay.
    Q_INVOKABLE void removeLullaby(const QString &lullabyId);

Q_SIGNALS:
    void changed();

private:
    std::optional<LullabyTrack> _track(const QString &lullabyId) const;
    /// Shown at once and stored for the current child; false when the store failed.
    bool _select(const QString &lullabyId);
    void _snack(const char *key);

    SettingsContext &_context;
    SettingsWorkingCopy &_workingCopy;
    LullabyPreview _preview;
};
