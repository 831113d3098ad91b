/*
 * Holds the edits of an open settings sheet and ends them in one of two ways, applied or dropped.
 * Image edits pass through replaceSettings() and monitor edits through changeMonitor(); both stay
 * silent when nothing differs. An editor opens in two steps: openEditorFor() asks for a still, and
 * showEditor() runs when the picture arrives. apply() saves the monitor settings first, and only
 * finishApply() sets the result that imageChanges() compares with the settings the sheet started
 * from. _shown goes from true to false once, and late stills and late saves check it.
 */
#include "features/streaming/settings/stream_video_settings_sheet_state.h"

#include <algorithm>
#include <utility>

#include "features/features_log.h"
#include "features/streaming/settings/stream_video_settings_edits.h"
#include "platform/future_callbacks.h"

namespace {

// Shown on the slider scale; values stored outside it are shown at its ends and kept until the user moves them.
constexpr double kMinSensitivity = 0.05;
constexpr double kMaxSensitivity = 0.95;

// Equal margins centre the zone: 0.35 + 0.3 + 0.35 = 1 in both directions.
const StreamVideoZone kFirstDangerZone(0.35, 0.35, 0.3, 0.3);

} // namespace

StreamVideoSettingsSheetState::StreamVideoSettingsSheetState(const StreamVideoSettings &settings,
    const std::optional<BabyMonitorSettings> &monitorSettings, QAbstractItemModel *statistics, Hooks hooks,
    QObject *parent)
    : QObject(parent)
    , _initialSettings(settings)
    , _initialMonitor(monitorSettings)
    , _settings(settings)
    , _monitor(monitorSettings)
    , _statistics(statistics)
    , _hooks(std::move(hooks))
{
    connect(&_capture, &EditorPictureCapture::busyChanged, this, &StreamVideoSettingsSheetState::busyChanged);
    connect(&_capture, &EditorPictureCapture::pictureTaken, this, [this](const EditorPicture &picture) {
        // The request is taken and cleared in one step, so one still opens at most one editor. A
        // still that arrives after the sheet has ended opens none.
        const Editor editor = std::exchange(_requestedEditor, Editor::None);
        if (_shown && editor != Editor::None)
            showEditor(editor, picture);
    });
    connect(&_capture, &EditorPictureCapture::noPicture, this, [this] { _requestedEditor = Editor::None; });
}

StreamVideoSettingsSheetState::~StreamVideoSettingsSheetState() = default;

QStringList StreamVideoSettingsSheetState::tabKeys() const
{
    // tabCount() gives these lengths as the literals 6 and 4, so a tab added or removed here needs
    // the same change there. The list can be a constant property because _monitor never gains or
    // loses its value after construction.
    if (hasMonitorSettings())
        return { "orientation", "monitor", "streaming", "advanced", "motion", "statistics" };
    return { "orientation", "advanced", "motion", "statistics" };
}

// Image settings

void StreamVideoSettingsSheetState::replaceSettings(const StreamVideoSettings &settings)
{
    // A control that writes back the value it has just read stops here; otherwise each such write
    // would notify every binding, since all image properties share changed().
    if (settings == _settings)
        return;
    _settings = settings;
    Q_EMIT changed();
}

void StreamVideoSettingsSheetState::setRotationQuarterTurns(int turns)
{
    // The lowest two bits keep the turns within 0 to 3 and wrap in both directions: 4 becomes 0, 5
    // becomes 1 and -1 becomes 3.
    replaceSettings(_settings.copyWith({ .rotationQuarterTurns = turns & 3 }));
}

void StreamVideoSettingsSheetState::setFlipHorizontal(bool on) { replaceSettings(_settings.copyWith({ .flipHorizontal = on })); }

void StreamVideoSettingsSheetState::setFlipVertical(bool on) { replaceSettings(_settings.copyWith({ .flipVertical = on })); }

void StreamVideoSettingsSheetState::setBrightness(double value) { replaceSettings(_settings.copyWith({ .brightness = value })); }

void StreamVideoSettingsSheetState::setContrast(double value) { replaceSettings(_settings.copyWith({ .contrast = value })); }

void StreamVideoSettingsSheetState::setSaturation(double value) { replaceSettings(_settings.copyWith({ .saturation = value })); }

void StreamVideoSettingsSheetState::setEnablePinchZoom(bool on)
{
    replaceSettings(StreamVideoSettingsEdits::withPinchZoom(_settings, on));
}

void StreamVideoSettingsSheetState::setCameraZoom(double zoom)
{
    // With pinch zoom off the edit returns the settings as they were, so replaceSettings() sees no
    // difference and emits nothing.
    replaceSettings(StreamVideoSettingsEdits::withCameraZoom(_settings, zoom));
}

void StreamVideoSettingsSheetState::setDangerZoneEnabled(bool on)
{
    StreamVideoSettings::Changes changes { .dangerZoneEnabled = on };
    // The first zone and the switch go into one copy, so no view sees danger zones turned on with
    // an empty list.
    if (on && _settings.dangerZones().isEmpty())
        changes.dangerZones = QList<StreamVideoZone> { kFirstDangerZone };
    replaceSettings(_settings.copyWith(changes));
}

// _initialSettings stays untouched, so after an apply the reset counts as an edit: each value that
// differs from the opening one is reported as changed.
void StreamVideoSettingsSheetState::reset() { replaceSettings(StreamVideoSettings()); }

void StreamVideoSettingsSheetState::resetMotionToFullImage()
{
    replaceSettings(_settings.copyWith(
        { .motionRegionLeft = 0.0, .motionRegionTop = 0.0, .motionRegionWidth = 1.0, .motionRegionHeight = 1.0 }));
}

void StreamVideoSettingsSheetState::clearDangerZones()
{
    replaceSettings(_settings.copyWith({ .dangerZoneEnabled = false, .dangerZones = QList<StreamVideoZone> {} }));
}

// Monitor settings

void StreamVideoSettingsSheetState::changeMonitor(const BabyMonitorSettings::Changes &changes)
{
    // Without monitor settings a write is ignored, while the getters answer from a default
    // BabyMonitorSettings, so bindings still have a value to read.
    if (!_monitor)
        return;
    BabyMonitorSettings next = _monitor->copyWith(changes);
    if (next == *_monitor)
        return;
    _monitor = std::move(next);
    Q_EMIT changed();
}

bool StreamVideoSettingsSheetState::requireViewerApproval() const
{
    return _monitor.value_or(BabyMonitorSettings()).requireViewerApproval();
}

void StreamVideoSettingsSheetState::setRequireViewerApproval(bool on) { changeMonitor({ .requireViewerApproval = on }); }

bool StreamVideoSettingsSheetState::nightMode() const { return _monitor.value_or(BabyMonitorSettings()).nightMode(); }

void StreamVideoSettingsSheetState::setNightMode(bool on) { changeMonitor({ .nightMode = on }); }

double StreamVideoSettingsSheetState::soundSensitivity() const
{
    return _monitor.value_or(BabyMonitorSettings()).soundSensitivity();
}

void StreamVideoSettingsSheetState::setSoundSensitivity(double value)
{
    // A write of 1.0 becomes 0.95 and a write of 0.0 becomes 0.05. The getter does not clamp, so a
    // stored 1.0 is still read as 1.0.
    changeMonitor({ .soundSensitivity = std::clamp(value, kMinSensitivity, kMaxSensitivity) });
}

double StreamVideoSettingsSheetState::motionSensitivity() const
{
    return _monitor.value_or(BabyMonitorSettings()).motionSensitivity();
}

void StreamVideoSettingsSheetState::setMotionSensitivity(double value)
{
    changeMonitor({ .motionSensitivity = std::clamp(value, kMinSensitivity, kMaxSensitivity) });
}

QString StreamVideoSettingsSheetState::streamQuality() const
{
    return _monitor.value_or(BabyMonitorSettings()).streamQuality();
}

void StreamVideoSettingsSheetState::setStreamQuality(const QString &quality)
{
    static const QStringList kQualities { "dataSaver", "balanced", "high" };
    // An unknown name is dropped without a signal and the earlier quality stays.
    if (kQualities.contains(quality))
        changeMonitor({ .streamQuality = quality });
}

QString StreamVideoSettingsSheetState::streamQualityDescriptionKey() const
{
    const QString quality = streamQuality();
    if (quality == QLatin1String("dataSaver"))
        return QStringLiteral("qualityDataSaverHelp");
    if (quality == QLatin1String("high"))
        return QStringLiteral("qualityHighHelp");
    // Also the answer for a stored quality that is none of the known names.
    return QStringLiteral("qualityBalancedHelp");
}

bool StreamVideoSettingsSheetState::showTimeOverlay() const
{
    return _monitor.value_or(BabyMonitorSettings()).showTimeOverlay();
}

void StreamVideoSettingsSheetState::setShowTimeOverlay(bool on) { changeMonitor({ .showTimeOverlay = on }); }

bool StreamVideoSettingsSheetState::showQualityOverlay() const
{
    return _monitor.value_or(BabyMonitorSettings()).showQualityOverlay();
}

void StreamVideoSettingsSheetState::setShowQualityOverlay(bool on) { changeMonitor({ .showQualityOverlay = on }); }

// Editors

void StreamVideoSettingsSheetState::openMotionAreaEditor() { openEditorFor(Editor::MotionArea); }

void StreamVideoSettingsSheetState::openDangerZoneEditor() { openEditorFor(Editor::DangerZones); }

void StreamVideoSettingsSheetState::openEditorFor(Editor editor)
{
    // One still and one editor at a time: the buttons are disabled meanwhile, but a view may still call.
    if (!_shown || _editor != Editor::None || _capture.busy())
        return;
    // Set before the capture starts, because the pictureTaken handler reads it to learn which
    // editor the still is for.
    _requestedEditor = editor;
    _capture.capture(_hooks.captureMotionSnapshot);
}

void StreamVideoSettingsSheetState::showEditor(Editor editor, const EditorPicture &picture)
{
    // Has to come before _editor is set, since it puts _editor back to None.
    dropEditor();
    _editor = editor;
    if (editor == Editor::MotionArea) {
        // The editor is filled completely before any signal. changed() then goes out ahead of
        // editorRequested(), so a view asked to show the page already reads a non-null editor.
        _motionEditor = new MotionAreaEditorState(this);
        _motionEditor->setPictureBytes(picture.bytes);
        _motionEditor->setAspect(picture.aspect);
        _motionEditor->setSettings(_settings);
        Q_EMIT changed();
        Q_EMIT editorRequested(QStringLiteral("motionArea"));
    } else {
        _zoneEditor = new DangerZoneEditorState(this);
        _zoneEditor->setPictureBytes(picture.bytes);
        _zoneEditor->setAspect(picture.aspect);
        _zoneEditor->setZones(_settings.dangerZones());
        Q_EMIT changed();
        Q_EMIT editorRequested(QStringLiteral("dangerZones"));
    }
}

void StreamVideoSettingsSheetState::acceptEditor()
{
    if (_shown && _editor == Editor::MotionArea && _motionEditor) {
        // The editor began with a copy of _settings and its whole record comes back, not just the
        // motion area. It is read before dropEditor() clears the pointer.
        replaceSettings(_motionEditor->settings());
    } else if (_shown && _editor == Editor::DangerZones && _zoneEditor) {
        const QList<StreamVideoZone> zones = _zoneEditor->zones();
        // The switch follows the list: accepting with no zones turns danger zones off, and
        // accepting with one or more turns them on even if they were off before.
        replaceSettings(_settings.copyWith({ .dangerZoneEnabled = !zones.isEmpty(), .dangerZones = zones }));
    }
    dropEditor();
}

void StreamVideoSettingsSheetState::closeEditor() { dropEditor(); }

void StreamVideoSettingsSheetState::dropEditor()
{
    _editor = Editor::None;
    // The page that showed an editor may still be going away and read it meanwhile: an old editor goes only when
    // the next one comes, or with the sheet.
    qDeleteAll(_retiredEditors);
    // Clearing comes before the current editors are added, so each call deletes what the previous
    // call retired and spares the editor just left. Editors still listed when the sheet goes are
    // deleted as its children.
    _retiredEditors.clear();
    if (_motionEditor)
        _retiredEditors.append(_motionEditor.data());
    if (_zoneEditor)
        _retiredEditors.append(_zoneEditor.data());
    _motionEditor.clear();
    _zoneEditor.clear();
    Q_EMIT changed();
}

// Apply and dismiss

BabyMonitorSettings StreamVideoSettingsSheetState::mergedMonitorSettings(const BabyMonitorSettings &current) const
{
    // Only what the user changed here: anything else may have been changed meanwhile (a viewer's lullaby volume)
    // and must stay as it is now.
    const BabyMonitorSettings &before = *_initialMonitor;
    // Both optionals hold a value here: they start from the same argument, and apply() takes
    // another path when there is none.
    const BabyMonitorSettings &after = *_monitor;
    BabyMonitorSettings::Changes changes;
    // A field that was changed and then put back equals its opening value, so the current one
    // wins. A new editable monitor field needs its own comparison here, or its edit is never
    // saved.
    if (after.requireViewerApproval() != before.requireViewerApproval())
        changes.requireViewerApproval = after.requireViewerApproval();
    if (after.nightMode() != before.nightMode())
        changes.nightMode = after.nightMode();
    if (after.soundSensitivity() != before.soundSensitivity())
        changes.soundSensitivity = after.soundSensitivity();
    if (after.motionSensitivity() != before.motionSensitivity())
        changes.motionSensitivity = after.motionSensitivity();
    if (after.streamQuality() != before.streamQuality())
        changes.streamQuality = after.streamQuality();
    if (after.showTimeOverlay() != before.showTimeOverlay())
        changes.showTimeOverlay = after.showTimeOverlay();
    if (after.showQualityOverlay() != before.showQualityOverlay())
        changes.showQualityOverlay = after.showQualityOverlay();
    return current.copyWith(changes);
}

void StreamVideoSettingsSheetState::apply()
{
    if (!_shown || _applying)
        return;
    // With no monitor settings there is nothing to save, so the sheet ends at once without calling
    // a hook.
    if (!_monitor) {
        finishApply();
        return;
    }
    _applying = true;
    _errorText.clear();
    Q_EMIT changed();
    QFuture<void> saved;
    try {
        // A missing hook is thrown as an error so that it takes the same way out as a failed save:
        // the sheet stays open and shows the text.
        if (!_hooks.saveMonitorSettings)
            throw std::runtime_error("no way to store the settings");
        const BabyMonitorSettings current
            = _hooks.currentMonitorSettings ? _hooks.currentMonitorSettings() : *_initialMonitor;
        // The hook may throw instead of returning a failed future, so the call itself sits inside
        // the try.
        saved = _hooks.saveMonitorSettings(mergedMonitorSettings(current));
    } catch (const std::exception &error) {
        failApply(QString::fromUtf8(error.what()));
        return;
    }
    if (saved.isFinished()) {
        // A save that is done already (the store writes at once) ends Apply now, so the caller sees the result.
        try {
            saved.waitForFinished(); // rethrows its error
        } catch (const std::exception &error) {
            failApply(QString::fromUtf8(error.what()));
            return;
        }
        finishApply();
        return;
    }
    // The sheet can be dismissed while this save runs; finishApply() checks for that.
    whenSettled(
        saved, this, [this] { finishApply(); }, [this](std::exception_ptr error) { failApply(exceptionText(error)); });
}

void StreamVideoSettingsSheetState::finishApply()
{
    _applying = false;
    // Dismissed during the save: the monitor settings are stored by now, but _result stays empty
    // and applied() is not sent, so the image edits are dropped.
    if (!_shown) {
        Q_EMIT changed();
        return;
    }
    _shown = false;
    // The result has to be in place before applied(), because StreamSettingsSheetHost reads
    // imageChanges() inside its handler for that signal.
    _result = _settings;
    dropEditor();
    Q_EMIT changed();
    Q_EMIT applied();
}

void StreamVideoSettingsSheetState::failApply(const QString &error)
{
    qCWarning(lcFeatures).noquote() << "Velmora stream settings save failed:" << error;
    // _shown and both working copies are left alone, so apply() can be called again; that call
    // clears the error text first.
    _applying = false;
    _errorText = error;
    Q_EMIT changed();
}

void StreamVideoSettingsSheetState::dismiss()
{
    // Makes a repeated call harmless, such as when the host dismisses a sheet that was already
    // applied before it makes the next one.
    if (!_shown)
        return;
    _shown = false;
    // Forgets a still that is under way, so its arrival opens no editor.
    _requestedEditor = Editor::None;
    dropEditor();
    Q_EMIT changed();
}

Json StreamVideoSettingsSheetState::imageChanges() const
{
    // Empty before the sheet is applied and after a dismissal.
    if (!_result)
        return Json::object();
    // Compared with the opening settings, not those in force now. If only brightness moved, from
    // 0.0 to 0.2, the answer holds brightness alone.
    return StreamVideoSettingsEdits::changes(_initialSettings, *_result);
}
