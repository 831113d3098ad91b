/*
 * Takes one export from the request through writing the file to the closing of the share sheet.
 * `_exporting` blocks a second run until a failure, a hidden screen or shareClosed() clears it,
 * and `_sharing` marks the stretch in which shareClosed() is expected.
 */
#include "features/tracker/tracker_export_state.h"

#include "platform/future_callbacks.h"

TrackerExportState::TrackerExportState(QObject *parent)
    : QObject(parent)
{
}

void TrackerExportState::_exportTracker(const QString &childName, const QList<BabyTrackerEntry> &entries)
{
    if (_exporting)
        return;
    // Checked before the flag is raised, so this early return leaves nothing to reset.
    if (entries.isEmpty()) {
        Q_EMIT snackRequested(t("exportTrackerEmpty"));
        return;
    }
    setExporting(true);
    // Destroying this state (the screen left) drops the callbacks; the worker still writes the file.
    whenSettled(_service.exportZip(childName, entries), this,
                [this](const TrackerExportResult &result) { finished(result); },
                [this](const std::exception_ptr &error) { fail(exceptionText(error)); });
}

void TrackerExportState::setScreenShown(bool shown)
{
    if (shown == _screenShown)
        return;
    _screenShown = shown;
    Q_EMIT screenShownChanged();
}

void TrackerExportState::finished(const TrackerExportResult &result)
{
    // With the screen hidden, success and failure alike only release the flag.
    if (!_screenShown) {
        setExporting(false);
        return;
    }
    if (!result.ok()) {
        fail(result.error);
        return;
    }
    Q_EMIT snackRequested(t("exportTrackerReady"));
    // Set before the signal, because a handler may call shareClosed() at once and would otherwise
    // be ignored, leaving `_exporting` on.
    _sharing = true;
    Q_EMIT shareRequested(result.filePath, t("exportTrackerShareText"));
}

void TrackerExportState::shareClosed(const QString &error)
{
    if (!_sharing)
        return;
    _sharing = false;
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    setExporting(false);
}

void TrackerExportState::fail(const QString &error)
{
    if (!_screenShown)
        return setExporting(false);
    Q_EMIT snackRequested(t("exportTrackerFailed") + QStringLiteral(": ") + error);
    setExporting(false);
}

void TrackerExportState::setExporting(bool exporting)
{
    if (exporting == _exporting)
        return;
    _exporting = exporting;
    Q_EMIT exportingChanged();
}

QString TrackerExportState::t(const char *key) const
{
    const QString name = QString::fromLatin1(key);
    // English stands in while no texts are set or after they were destroyed.
    return _texts ? _texts->t(name) : AppLocalizations(QStringLiteral("en")).t(name);
}
