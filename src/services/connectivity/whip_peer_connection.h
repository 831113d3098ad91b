#pragma once

#include <QObject>
#include <QString>

/**
 * The send-only peer connection of a WHIP publication, made for the camera's captured stream with no ICE servers
 * and unified-plan semantics, every track of the stream added as send-only. The media engine provides it; the
 * publisher drives it and does the HTTP side.
 *
 * Signals are emitted on the thread the object lives on (the UI thread), never from inside the call that caused
 * them.
 */
class WhipPeerConnection : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// Creates an offer that receives neither audio nor video and sets it as the local description; emits
    /// offerCreated with the offer's SDP, or failed.
    virtual void createSendOnlyOffer() = 0;
    /// The current local description's SDP (it holds the candidates gathered so far), or empty.
    virtual QString localDescriptionSdp() const = 0;
    virtual bool isGatheringComplete() const = 0;
    /// Applies the server's SDP answer; emits answerApplied, or failed.
    virtual void applyAnswer(const QString &sdp) = 0;
    virtual void close() = 0;

Q_SIGNALS:
    void offerCreated(const QString &sdp);
    void gatheringCompleted();
    void answerApplied();
    void failed(const QString &error);
};
