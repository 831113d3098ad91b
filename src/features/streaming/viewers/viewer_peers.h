#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "features/streaming/session/ordered_map.h"
#include "models/json_support.h"
#include "services/local_network/local_lan_server_info.h"

class CameraPeer;
class CapturePipeline;
struct IceCandidate;

/**
 * The camera's peer connections, one per admitted viewer, and what each one says on the signalling: its offer and
 * its candidates go out to its viewer, the viewer's answer and candidates come back to it. A LAN viewer is offered
 * the LAN server's host instead of the loopback addresses a peer may gather, since those would point the viewer at
 * itself. Every wiring checks that the peer is still the viewer's current one: a viewer that joins again gets a
 * fresh peer, and the old one's late signals are dropped.
 *
 * Lives on the UI thread, owned by the camera screen, which decides who is admitted and what a state change means.
 */
class ViewerPeers : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        CapturePipeline *capture = nullptr; ///< what every peer sends
        std::function<bool()> open; ///< the screen is open: offers and state changes count only then
        /// Where the camera's LAN server can be reached; none while none runs.
        std::function<std::optional<LocalLanServerInfo>()> lanServer;
        /// Sends one signalling message over the carriers.
        std::function<void(const Json &message)> send;
        /// The offer's fields besides its description (the lullabies a viewer may choose from).
        std::function<Json()> offerExtras;
    };
    /// How a viewer reaches the camera, which decides its peer's ICE.
    struct Route
    {
        bool localNetwork = false; ///< through the LAN server: no ICE servers, loopback candidates rewritten
        bool direct = false; ///< on the direct route: the LAN server's chosen host is the one offered
        bool loopbackViewer = false; ///< on this computer: the peer gathers on loopback, offered as it is
    };

    explicit ViewerPeers(Context context, QObject *parent = nullptr);
    ~ViewerPeers() override;

    /// Every peer also gathers on 127.0.0.1 (libnice skips loopback); set before the peers are made.
    void setLoopbackIce(bool on) { _loopbackIce = on; }

    /// Makes, wires and starts the viewer's peer; its offer follows. A previous peer of the viewer must be gone.
    CameraPeer *add(const QString &clientId, Route route);
    /// Closes the viewer's peer; false when it had none.
    bool remove(const QString &clientId);
    void closeAll();

    CameraPeer *peerOf(const QString &clientId) const;
    bool contains(const QString &clientId) const { return _peers.contains(clientId); }
    int size() const { return _peers.size(); }
    /// In the order the viewers were connected.
    std::vector<QString> clientIds() const { return _peers.keys(); }
    std::vector<CameraPeer *> peers() const { return _peers.values(); }

    /// A viewer's "answer" or "candidate" message, handed to the sender's peer; dropped when it has none or the
    /// message lacks its description. A field of another type throws JsonTypeError.
    void takeAnswer(const Json &message);
    void takeCandidate(const Json &message);

    /// Only `heard`'s talk-back plays, at full volume; the others of `streams` are muted.
    void playTalkBackOf(const std::optional<QString> &heard, const QStringList &streams);

    /// A loopback host candidate with the LAN host in its place: `preferredHost`, else the LAN server's first
    /// IPv4 host that is not loopback; unchanged when there is none or it is no loopback host candidate.
    QString rewriteLocalIceCandidate(
        const QString &candidate, const QString &clientId, const std::optional<QString> &preferredHost) const;
    static bool isLoopbackIceAddress(const QString &address);

Q_SIGNALS:
    /// The viewer's current peer changed its connection or ICE state.
    void connectionStateChanged(const QString &clientId, const QString &state);
    /// The viewer's talk-back audio has arrived on its current peer.
    void talkAudioArrived(const QString &clientId);
    /// The viewer's offer went out.
    void offerSent(const QString &clientId);

private:
    void _wire(CameraPeer *peer, const QString &clientId, Route route);
    void _sendCandidate(const QString &clientId, Route route, const IceCandidate &candidate);
    std::optional<QString> _preferredLocalIceHost() const;
    void _close(CameraPeer *peer);

    Context _context;
    OrderedMap<QString, CameraPeer *> _peers;
    bool _loopbackIce = false;
};
