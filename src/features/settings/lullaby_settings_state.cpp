#include "features/settings/lullaby_settings_state.h"

#include <QFile>
#include <QMimeDatabase>
#include <QSet>

#include "features/features_log.h"
#include "features/settings/lullaby_importer.h"
#include "features/settings/settings_context.h"
#include "features/settings/settings_working_copy.h"

namespace {

/// The file-name patterns of every audio type the system knows, each also in capitals.
QStringList audioPatterns()
{
    QStringList patterns;
    QSet<QString> seen;
    for (const QMimeType &type : QMimeDatabase().allMimeTypes()) {
        if (!type.name().startsWith(QLatin1String("audio/")))
            continue;
        for (const QString &pattern : type.globPatterns()) {
            for (const QString &form : { pattern, pattern.toUpper() }) {
                if (!seen.contains(form)) {
                    seen.insert(form);
                    patterns.append(form);
                }
            }
        }
    }
    patterns.sort();
    return patterns;
}

} // namespace

LullabySettingsState::LullabySettingsState(SettingsContext &context, SettingsWorkingCopy &workingCopy,
                                           MonitorAudioService &player, QObject *parent)
    : QObject(parent), _context(context), _workingCopy(workingCopy), _preview(player)
{
    // The working copy passes on every change of the app state, the library's included.
    connect(&_workingCopy, &SettingsWorkingCopy::changed, this, &LullabySettingsState::changed);
    connect(&_context, &SettingsContext::languageChanged, this, &LullabySettingsState::changed);
    connect(&_preview, &LullabyPreview::previewingIdChanged, this, &LullabySettingsState::changed);
    connect(&_preview, &LullabyPreview::failed, this, [this](const QString &error) {
        qCWarning(lcFeatures).noquote() << "Velmora lullaby preview failed:" << error;
        _snack("lullabyPlayFailed");
    });
}

QVariantList LullabySettingsState::options() const
{
    QVariantList options;
    if (const AppState *state = _context.appState()) {
        for (const LullabyTrack &track : state->lullabies()) {
            options.append(QVariantMap { { QStringLiteral("value"), track.id() },
                                         { QStringLiteral("label"), track.name() } });
        }
    }
    return options;
}

QString LullabySettingsState::selectedLullabyId() const
{
    return _workingCopy.settings().selectedLullabyId();
}

QVariantList LullabySettingsState::tracks() const
{
    QVariantList rows;
    if (const AppState *state = _context.appState()) {
        for (const LullabyTrack &track : state->lullabies()) {
            rows.append(QVariantMap {
                { QStringLiteral("id"), track.id() },
                { QStringLiteral("name"), track.name() },
                { QStringLiteral("builtIn"), track.builtIn() },
                { QStringLiteral("subtitle"),
                  _context.text(track.builtIn() ? QStringLiteral("builtIn") : QStringLiteral("localFile")) },
                { QStringLiteral("previewing"), track.id() == _preview.previewingId() } });
        }
    }
    return rows;
}

QStringList LullabySettingsState::audioFileFilters() const
{
    // Audio files by the system's own list of audio types, in both cases (a picker may match patterns
    // case-sensitively, and "Sleep.MP3" is an audio file too); then every file, for audio whose name says nothing
    // of its kind ("music", "tune.verylongext"), which is stored with the ".audio" extension.
    static const QString patterns = audioPatterns().join(QLatin1Char(' '));
    return { QStringLiteral("%1 (%2)").arg(_context.text(QStringLiteral("lullabies")), patterns),
        QStringLiteral("%1 (*)").arg(_context.text(QStringLiteral("allFiles"))) };
}

std::optional<LullabyTrack> LullabySettingsState::_track(const QString &lullabyId) const
{
    if (const AppState *state = _context.appState()) {
        for (const LullabyTrack &track : state->lullabies()) {
            if (track.id() == lullabyId)
                return track;
        }
    }
    return std::nullopt;
}

void LullabySettingsState::_snack(const char *key)
{
    Q_EMIT _context.snackRequested(_context.text(QLatin1String(key)));
}

bool LullabySettingsState::_select(const QString &lullabyId)
{
    BabyMonitorSettings::Changes changes;
    changes.selectedLullabyId = lullabyId;
    _workingCopy.adopt(changes);
    // Laid over what the app state holds now rather than over the working copy: the lullaby volume, for one, may
    // have been changed elsewhere while the page is open.
    return _context.store([&changes](AppState &state) {
        state.saveMonitorSettings(state.monitorSettings().copyWith(changes));
    });
}

void LullabySettingsState::chooseLullaby(const QString &lullabyId)
{
    _select(lullabyId);
}

void LullabySettingsState::togglePreview(const QString &lullabyId)
{
    const std::optional<LullabyTrack> track = _track(lullabyId);
    if (!track)
        return;
    // Listening to a track selects it; a selection that could not be stored has been said and plays nothing.
    if (!_select(lullabyId))
        return;
    _preview.toggle(*track, _context.appState()->monitorSettings().lullabyVolume());
}

void LullabySettingsState::importLullaby(const QUrl &picked)
{
    if (picked.isEmpty() || !_context.appState())
        return;
    // A picker that gives no local path gives nothing to copy.
    const LullabyImporter::Result imported = LullabyImporter::importFile(picked.isLocalFile() ? picked.toLocalFile()
                                                                                            : QString());
    if (!imported.track) {
        // Said, not only logged: the user is waiting for the track to appear.
        qCWarning(lcFeatures).noquote() << "Velmora lullaby import failed:" << imported.error;
        _snack("lullabyImportFailed");
        return;
    }
    const LullabyTrack &track = *imported.track;
    if (_context.store([&track](AppState &state) { state.addLullaby(track); }))
        _snack("lullabyAdded");
}

void LullabySettingsState::removeLullaby(const QString &lullabyId)
{
    const std::optional<LullabyTrack> track = _track(lullabyId);
    if (!track || track->builtIn())
        return;
    _preview.stop(lullabyId);
    const bool removed = _context.store([&lullabyId](AppState &state) { state.removeLullaby(lullabyId); });
    // AppState has moved the selection to the default track in memory, stored or not.
    if (_workingCopy.settings().selectedLullabyId() == lullabyId) {
        BabyMonitorSettings::Changes changes;
        changes.selectedLullabyId = LullabyTrack::defaultTrack().id();
        _workingCopy.adopt(changes);
    }
    // The stored library may still list a track whose removal was not stored: its file stays for it.
    if (removed)
        QFile::remove(track->source());
}
