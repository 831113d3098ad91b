/*
 * Keeps one talking flag, one peer with an open microphone and the camera's talk state in step.
 * Taps, a replaced peer and a microphone failure change them together: _open moves the microphone,
 * _setTalking signals the flag, and the send callback tells the camera. The current peer is
 * fetched afresh on each start or replacement.
 */
#include "features/viewer/media/viewer_talk_back.h"

#include "features/features_log.h"
#include "platform/media/viewer_peer.h"

ViewerTalkBack::ViewerTalkBack(Send send, PeerSource currentPeer, TextLookup text, QObject *parent)
    : QObject(parent)
    , _send(std::move(send))
    , _currentPeer(std::move(currentPeer))
    , _text(std::move(text))
{
}

void ViewerTalkBack::_toggleTalk()
{
    if (_closed || _starting)
        return;
    if (_talking) {
        _send(Json { { "type", "talk-state" }, { "active", false } });
        if (_talkPeer)
            _talkPeer->setTalkBackEnabled(false);
        _talkPeer = nullptr;
        _setTalking(false);
        return;
    }
    ViewerPeer *peer = _currentPeer();
    if (!peer || !peer->sendsTalkBackAudio()) {
        // No answer has gone out yet: there is no line to talk on.
        Q_EMIT snackBarRequested(_text(QStringLiteral("loading")));
        return;
    }
    // Set around _open so that a tap arriving while the microphone is being opened returns at the
    // top.
    _starting = true;
    const bool opened = _open(peer);
    _starting = false;
    if (!opened)
        return;
    _send(Json { { "type", "talk-state" }, { "active", true } });
    _setTalking(true);
}

bool ViewerTalkBack::_open(ViewerPeer *peer)
{
    // Never two microphones: the one on an earlier peer is closed before another opens.
    if (_talkPeer && _talkPeer != peer)
        _talkPeer->setTalkBackEnabled(false);
    // Cleared before the attempt, so a failed open leaves no peer recorded as holding the
    // microphone.
    _talkPeer = nullptr;
    if (!peer->setTalkBackEnabled(true)) {
        _microphoneFailed(peer->talkBackError());
        return false;
    }
    _talkPeer = peer;
    // One failure connection is kept at a time; without this, talking twice on the same peer would
    // handle one failure twice.
    QObject::disconnect(_failure);
    _failure = connect(peer, &ViewerPeer::talkBackFailed, this, [this, peer](const QString &error) {
        // A failure from a peer that was since replaced, or one arriving after talking ended, must
        // not stop the present talk.
        if (peer != _talkPeer || !_talking)
            return;
        _talkPeer = nullptr;
        _send(Json { { "type", "talk-state" }, { "active", false } });
        _setTalking(false);
        _microphoneFailed(error);
    });
    return true;
}

void ViewerTalkBack::peerReplaced()
{
    if (_closed || !_talking)
        return;
    ViewerPeer *peer = _currentPeer();
    if (peer == _talkPeer)
        return;
    // If _open itself failed, it has already closed the old microphone and cleared _talkPeer. The
    // close below matters when there is no new peer or it has no talk-back line.
    if (!peer || !peer->sendsTalkBackAudio() || !_open(peer)) {
        if (_talkPeer)
            _talkPeer->setTalkBackEnabled(false);
        _talkPeer = nullptr;
        _setTalking(false);
        return;
    }
    _send(Json { { "type", "talk-state" }, { "active", true } });
}

void ViewerTalkBack::screenClosing()
{
    _closed = true;
    if (_talkPeer)
        _talkPeer->setTalkBackEnabled(false);
    _talkPeer = nullptr;
}

void ViewerTalkBack::_setTalking(bool talking)
{
    if (_talking == talking)
        return;
    _talking = talking;
    Q_EMIT talkingChanged(talking);
}

void ViewerTalkBack::_microphoneFailed(const QString &error)
{
    qCWarning(lcFeatures).noquote() << "microphone failed:" << error;
    Q_EMIT snackBarRequested(_text(QStringLiteral("microphoneFailed")) + QStringLiteral(": ") + error);
}
