/*
 * Builds the complete button list of the controls sheet from one snapshot of inputs. It keeps no
 * state, so equal inputs give equal lists, which lets a caller compare an old list with a new one.
 * The normal list comes first; a custom camera's list is then made by changing that one.
 */
#include "features/viewer/controls/viewer_controls.h"

namespace {

using Look = ViewerControlLook;

Look highlightedWhen(bool on)
{
    return on ? Look::Highlighted : Look::Normal;
}

// Makes a button whose name doubles as its label's text key and whose tap acts. A button with a
// literal label has to be written out in full, as picture-in-picture is below.
ViewerControl control(const char *name, const char *icon, Look look)
{
    return { QString::fromLatin1(name), QString::fromLatin1(name), {}, QString::fromLatin1(icon), look, true };
}

} // namespace

QList<ViewerControl> ViewerControls::build(const ViewerControlInputs &in)
{
    // A playing video wins over the camera mode; the muted look is left for a camera that is
    // neither playing nor in selfie mode.
    const Look playVideoLook
        = in.videoActive ? Look::Highlighted : (in.selfieMode ? Look::Normal : Look::Muted);
    // The list order is the order on the sheet. Listening and video pass a negated flag because
    // they are highlighted when switched off, unlike recording or the lullaby.
    QList<ViewerControl> controls {
        control("talk", in.talking ? "mic" : "mic_off", highlightedWhen(in.talking)),
        control("listen", in.listenEnabled ? "volume_up" : "volume_off", highlightedWhen(!in.listenEnabled)),
        control("video", in.videoEnabled ? "videocam" : "videocam_off", highlightedWhen(!in.videoEnabled)),
        control("share", "share", Look::Normal),
        control("openOnWatch", in.canSendToWatch ? "watch" : "watch_off",
            in.canSendToWatch ? Look::Normal : Look::Dimmed),
        control("snapshot", "photo_camera", Look::Normal),
        control("record", in.recording ? "stop_circle" : "videocam", highlightedWhen(in.recording)),
        control("whiteNoise", in.whiteNoisePlaying ? "stop" : "air", highlightedWhen(in.whiteNoisePlaying)),
        control("lullaby", in.lullabyPlaying ? "stop" : "music_note", highlightedWhen(in.lullabyPlaying)),
        control("alerts", "notifications_active", highlightedWhen(in.soundAlertEnabled || in.motionAlertEnabled)),
        control("eventHistory", "insights", Look::Normal),
        control("nightLight", in.nightLightActive ? "lightbulb" : "lightbulb_outline",
            highlightedWhen(in.nightLightActive)),
        control("switchCamera", in.selfieMode ? "camera_front" : "camera_rear", Look::Normal),
        control("playVideo", in.videoActive ? "tv_outline" : "tv", playVideoLook),
        control("streamSettings", "screen_rotation", Look::Normal),
        { QStringLiteral("pictureInPicture"), {}, QStringLiteral("PiP"), QStringLiteral("picture_in_picture"),
            Look::Normal, true },
    };
    if (!in.custom)
        return controls;

    // A custom media server carries only picture and sound: only sharing and the watch hand-off still act.
    for (ViewerControl &each : controls) {
        if (each.name == QLatin1String("share") || each.name == QLatin1String("openOnWatch"))
            continue;
        // This replaces even a highlighted look, but the icon still follows the state.
        each.look = Look::Dimmed;
        each.acts = false;
    }
    // Added after the loop, so it sets its own dimmed look and has no action. It makes the list 17
    // long instead of 16.
    controls.prepend({ QString::fromLatin1(kCustomInfo), QStringLiteral("customStreamingServer"), {},
        QStringLiteral("info"), Look::Dimmed, false });
    return controls;
}
