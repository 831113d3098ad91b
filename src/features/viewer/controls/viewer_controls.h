#pragma once

#include <QList>
#include <QString>

/// How a button of the viewer's controls sheet looks.
enum class ViewerControlLook { Normal, Highlighted, Muted, Dimmed };

/// What the controls sheet's buttons show: the screen's own switches and the camera's last status.
struct ViewerControlInputs
{
    bool custom = false; ///< a custom media server's camera: picture and sound only
    bool talking = false;
    bool listenEnabled = true;
    bool videoEnabled = true;
    bool canSendToWatch = false;
    bool recording = false;
    bool whiteNoisePlaying = false;
    bool lullabyPlaying = false;
    bool soundAlertEnabled = false;
    bool motionAlertEnabled = false;
    bool nightLightActive = false;
    bool selfieMode = false;
    bool videoActive = false; ///< the camera plays an online video
};

/// One button: its name (also its action's), its label (a text key, or a literal when `labelKey` is empty), an
/// icon of assets/icons and its look. `acts`: the tap runs the button's action; otherwise it opens the
/// custom-media-only dialog titled with its label.
struct ViewerControl
{
    QString name;
    QString labelKey;
    QString literalLabel;
    QString icon;
    ViewerControlLook look = ViewerControlLook::Normal;
    bool acts = true;

    bool operator==(const ViewerControl &other) const = default;
};

namespace ViewerControls {

/// The name of the first button of a custom camera's sheet, which explains why the others do not act.
inline constexpr const char *kCustomInfo = "customInfo";

/// The sheet's buttons in their order: 16, and for a custom camera the info button before them. The highlighted
/// look marks the unusual state for listening and video and the active state for the others.
QList<ViewerControl> build(const ViewerControlInputs &inputs);

} // namespace ViewerControls
