#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "features/streaming/sheets/pairing_share.h"
#include "services/signaling/active_viewer_info.h"

class ActiveViewersModel;
class BabyCastService;
class CastSheetState;
class PairingSheetState;

/**
 * The sheets the camera screen opens over itself: the pairing sheet and its share action (also the camera
 * controls' share), the casting sheet and the active-viewers sheet. Each opening makes a new sheet state and lets
 * the previous one go; the sheet states stay with this object and QML only borrows them. The pairing and casting
 * sheets open only while the screen is open with a session (`pairing` answers then).
 *
 * Lives on the UI thread, owned by the camera screen.
 */
class StreamSheets : public QObject
{
    Q_OBJECT
public:
    struct Sources
    {
        PairingShare::ViewSource pairing; ///< none before the session exists or once the screen has closed
        PairingShare::TextLookup text;
        std::function<QString()> castWebUrl; ///< the session's web link
        std::function<QList<ActiveViewerInfo>()> viewers;
        std::function<QString()> localeCode; ///< empty for the system's
    };

    StreamSheets(BabyCastService *cast, Sources sources, QObject *parent = nullptr);

    /// Made on first use.
    PairingShare *pairingShare();
    /// Null while there is no pairing to show.
    PairingSheetState *showPairingSheet();
    /// Already scanning; null while there is no pairing to show.
    CastSheetState *showCastSheet();
    ActiveViewersModel *showActiveViewers();

Q_SIGNALS:
    /// What the screen shows changed: an open pairing sheet follows the routes and the LAN server.
    void screenChanged();
    void castSheetClosed();

private:
    BabyCastService *_cast;
    Sources _sources;
    PairingShare *_pairingShare = nullptr;
    QPointer<PairingSheetState> _pairingSheet;
    QPointer<CastSheetState> _castSheet;
    QPointer<ActiveViewersModel> _activeViewersSheet;
};
