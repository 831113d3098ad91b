#pragma once

#include <functional>
#include <optional>

#include <QAbstractItemModel>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "models/baby_monitor_settings.h"
#include "models/json_support.h"
#include "models/stream_video_settings.h"
#include "widgets/danger_zone_editor_state.h"
#include "widgets/editor_picture_capture.h"
#include "widgets/motion_area_editor_state.h"

/**
 * The camera's stream settings sheet: working copies of the image settings and, when the caller hands them over, of
 * the child's monitor settings. Nothing reaches the camera or the store until apply(): it lays the monitor fields the
 * user changed over the monitor settings as they are at that moment (so a lullaby volume a viewer changed while the
 * sheet was open stays), awaits their save and then ends with the edited image settings as the result. Any other
 * close (dismiss()) discards every edit. A failed save keeps the sheet open with its edits and the error.
 *
 * The two picture editors are opened from here: the still comes from the caller's snapshot operation, the editor
 * states are made here and handed to the view with editorRequested(); the view answers with acceptEditor() or
 * closeEditor(). Lives on the UI thread.
 */
class StreamVideoSettingsSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the camera screen")

    Q_PROPERTY(bool hasMonitorSettings READ hasMonitorSettings CONSTANT)
    Q_PROPERTY(QStringList tabKeys READ tabKeys CONSTANT)
    Q_PROPERTY(int tabCount READ tabCount CONSTANT)
    Q_PROPERTY(QAbstractItemModel *statistics READ statistics CONSTANT)

    // Image settings (the working copy)
    Q_PROPERTY(int rotationQuarterTurns READ rotationQuarterTurns WRITE setRotationQuarterTurns NOTIFY changed)
    Q_PROPERTY(bool flipHorizontal READ flipHorizontal WRITE setFlipHorizontal NOTIFY changed)
    Q_PROPERTY(bool flipVertical READ flipVertical WRITE setFlipVertical NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY changed)
    Q_PROPERTY(double contrast READ contrast WRITE setContrast NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY changed)
    Q_PROPERTY(bool enablePinchZoom READ enablePinchZoom WRITE setEnablePinchZoom NOTIFY changed)
    Q_PROPERTY(double cameraZoom READ cameraZoom WRITE setCameraZoom NOTIFY changed)
    Q_PROPERTY(bool dangerZoneEnabled READ dangerZoneEnabled WRITE setDangerZoneEnabled NOTIFY changed)
    Q_PROPERTY(int dangerZoneCount READ dangerZoneCount NOTIFY changed)

    // Monitor settings (the working copy; defaults when the sheet has none)
    Q_PROPERTY(bool requireViewerApproval READ requireViewerApproval WRITE setRequireViewerApproval NOTIFY changed)
    Q_PROPERTY(bool nightMode READ nightMode WRITE setNightMode NOTIFY changed)
    Q_PROPERTY(double soundSensitivity READ soundSensitivity WRITE setSoundSensitivity NOTIFY changed)
    Q_PROPERTY(double motionSensitivity READ motionSensitivity WRITE setMotionSensitivity NOTIFY changed)
    Q_PROPERTY(QString streamQuality READ streamQuality WRITE setStreamQuality NOTIFY changed)
    Q_PROPERTY(QString streamQualityDescriptionKey READ streamQualityDescriptionKey NOTIFY changed)
    Q_PROPERTY(bool showTimeOverlay READ showTimeOverlay WRITE setShowTimeOverlay NOTIFY changed)
    Q_PROPERTY(bool showQualityOverlay READ showQualityOverlay WRITE setShowQualityOverlay NOTIFY changed)

    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool applying READ applying NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    /// The editor states while their page is shown, else null.
    Q_PROPERTY(MotionAreaEditorState *motionAreaEditor READ motionAreaEditor NOTIFY changed)
    Q_PROPERTY(DangerZoneEditorState *dangerZoneEditor READ dangerZoneEditor NOTIFY changed)

public:
    /// What the sheet needs of its caller.
    struct Hooks
    {
        /// One PNG of the current camera image for the editors; empty (or a failed future) means no picture.
        EditorPictureCapture::Snapshot captureMotionSnapshot;
        /// The monitor settings as they are now; apply() lays the sheet's edits over them.
        std::function<BabyMonitorSettings()> currentMonitorSettings;
        /// Stores monitor settings. A throw or a failed future keeps the sheet open with the error.
        std::function<QFuture<void>(const BabyMonitorSettings &)> saveMonitorSettings;
    };

    enum class Editor { None, MotionArea, DangerZones };

    StreamVideoSettingsSheetState(const StreamVideoSettings &settings,
        const std::optional<BabyMonitorSettings> &monitorSettings, QAbstractItemModel *statistics, Hooks hooks,
        QObject *parent = nullptr);
    ~StreamVideoSettingsSheetState() override;

    bool hasMonitorSettings() const { return _monitor.has_value(); }
    QStringList tabKeys() const;
    int tabCount() const { return hasMonitorSettings() ? 6 : 4; }
    QAbstractItemModel *statistics() const { return _statistics; }

    const StreamVideoSettings &settings() const { return _settings; }
    const std::optional<BabyMonitorSettings> &monitorSettings() const { return _monitor; }

    int rotationQuarterTurns() const { return _settings.rotationQuarterTurns() & 3; }
    void setRotationQuarterTurns(int turns);
    bool flipHorizontal() const { return _settings.flipHorizontal(); }
    void setFlipHorizontal(bool on);
    bool flipVertical() const { return _settings.flipVertical(); }
    void setFlipVertical(bool on);
    double brightness() const { return _settings.brightness(); }
    void setBrightness(double value);
    double contrast() const { return _settings.contrast(); }
    void setContrast(double value);
    double saturation() const { return _settings.saturation(); }
    void setSaturation(double value);
    bool enablePinchZoom() const { return _settings.enablePinchZoom(); }
    /// Off also sets the zoom to 1.0; on keeps the zoom.
    void setEnablePinchZoom(bool on);
    double cameraZoom() const { return _settings.cameraZoom(); }
    void setCameraZoom(double zoom);
    bool dangerZoneEnabled() const { return _settings.dangerZoneEnabled(); }
    /// On with no zones also adds one centred zone; off keeps the zones.
    void setDangerZoneEnabled(bool on);
    int dangerZoneCount() const { return int(_settings.dangerZones().size()); }

    bool requireViewerApproval() const;
    void setRequireViewerApproval(bool on);
    bool nightMode() const;
    void setNightMode(bool on);
    double soundSensitivity() const;
    void setSoundSensitivity(double value);
    double motionSensitivity() const;
    void setMotionSensitivity(double value);
    QString streamQuality() const;
    void setStreamQuality(const QString &quality);
    /// The text key that describes the chosen quality.
    QString streamQualityDescriptionKey() const;
    bool showTimeOverlay() const;
    void setShowTimeOverlay(bool on);
    bool showQualityOverlay() const;
    void setShowQualityOverlay(bool on);

    bool busy() const { return _capture.busy(); }
    bool applying() const { return _applying; }
    const QString &errorText() const { return _errorText; }
    /// False once the sheet has been applied or dismissed.
    bool isShown() const { return _shown; }

    /// Default image settings; the monitor settings stay. Nothing is stored.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void resetMotionToFullImage();
    /// Removes every zone and turns danger zones off.
    Q_INVOKABLE void clearDangerZones();

    /// Takes a still and, when there is one, asks the view to show that editor. No picture: nothing happens.
    Q_INVOKABLE void openMotionAreaEditor();
    Q_INVOKABLE void openDangerZoneEditor();
    /// The editor's Apply: its working copy comes into the sheet.
    Q_INVOKABLE void acceptEditor();
    /// The editor was left any other way: nothing changes.
    Q_INVOKABLE void closeEditor();
    Editor openEditor() const { return _editor; }
    MotionAreaEditorState *motionAreaEditor() const { return _motionEditor; }
    DangerZoneEditorState *dangerZoneEditor() const { return _zoneEditor; }

    /// Stores the edited monitor settings (merged over the current ones) and then ends the sheet with the image
    /// settings; see the class comment. Ignored while a save runs or after the sheet has ended.
    Q_INVOKABLE void apply();
    /// The sheet was closed without Apply (swipe, outside tap, Escape, back): every edit is dropped.
    Q_INVOKABLE void dismiss();

    /// After applied(): the edited image settings.
    const std::optional<StreamVideoSettings> &result() const { return _result; }
    /**
     * After applied(): the image-settings keys whose values the user changed, as image-settings JSON, to be laid
     * over the settings in force then. Keys that only make sense together travel together (the four of the motion
     * area, danger zones with their switch, zoom with pinch zoom, both focus coordinates).
     */
    Json imageChanges() const;

Q_SIGNALS:
    void changed();
    void busyChanged();
    /// Show the editor page of `editor` (motionAreaEditor() or dangerZoneEditor()).
    void editorRequested(const QString &editor);
    /// The sheet ended with a result; the view closes it.
    void applied();

private:
    void replaceSettings(const StreamVideoSettings &settings);
    void changeMonitor(const BabyMonitorSettings::Changes &changes);
    void openEditorFor(Editor editor);
    void showEditor(Editor editor, const EditorPicture &picture);
    void dropEditor();
    void finishApply();
    void failApply(const QString &error);
    BabyMonitorSettings mergedMonitorSettings(const BabyMonitorSettings &current) const;

    const StreamVideoSettings _initialSettings;
    const std::optional<BabyMonitorSettings> _initialMonitor;
    StreamVideoSettings _settings;
    std::optional<BabyMonitorSettings> _monitor;
    QPointer<QAbstractItemModel> _statistics;
    Hooks _hooks;
    EditorPictureCapture _capture;
    Editor _requestedEditor = Editor::None; ///< the editor whose still is being taken
    Editor _editor = Editor::None;
    QPointer<MotionAreaEditorState> _motionEditor;
    QPointer<DangerZoneEditorState> _zoneEditor;
    QList<QObject *> _retiredEditors; ///< editors whose page is closing; owned by this sheet
    bool _shown = true;
    bool _applying = false;
    QString _errorText;
    std::optional<StreamVideoSettings> _result;
};
