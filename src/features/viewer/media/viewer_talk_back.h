#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "models/json_support.h"

class ViewerPeer;

/**
 * Talk-back: the viewer's microphone on the talk-back line of the current peer, and the "talk-state" the camera
 * plays it by. Starting opens the microphone first and tells the camera only once it is open; stopping tells the
 * camera first. The microphone is open only on one peer at a time: when a new answer replaces the peer while
 * talking, the old one's microphone is closed, the new one's opened, and "talk-state" is sent again, because the
 * camera forgets the talk state of a viewer that joins again.
 *
 * Lives on the UI thread, owned by the viewer screen; `send` reaches the camera only while signalling exists.
 */
class ViewerTalkBack : public QObject
{
    Q_OBJECT
public:
    using Send = std::function<void(const Json &message)>;
    using PeerSource = std::function<ViewerPeer *()>;
    using TextLookup = std::function<QString(const QString &key)>;

    ViewerTalkBack(Send send, PeerSource currentPeer, TextLookup text, QObject *parent = nullptr);

    bool talking() const { return _talking; }
    /// Starts or stops talk-back; a tap while a start is under way does nothing.
    void _toggleTalk();
    /// A new answer went out; its peer is now the current one.
    void peerReplaced();
    /// The screen closes: the screen sends the last "talk-state" itself and its peers take the microphone along.
    void screenClosing();

Q_SIGNALS:
    void talkingChanged(bool talking);
    void snackBarRequested(const QString &text);

private:
    bool _open(ViewerPeer *peer);
    void _setTalking(bool talking);
    void _microphoneFailed(const QString &error);

    Send _send;
    PeerSource _currentPeer;
    TextLookup _text;
    QPointer<ViewerPeer> _talkPeer; ///< the peer whose microphone is open
    QMetaObject::Connection _failure;
    bool _talking = false;
    bool _starting = false;
    bool _closed = false;
};
