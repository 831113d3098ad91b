/*
 * Plays both ends of a call in one process: camera peers fed by one shared capture make offers,
 * and the holder under test answers them with viewer peers. Answers and the holder's candidates
 * return to the camera by themselves through signals, while each test hands over the offer, and
 * where it needs them the camera's candidates, by hand. That lets a test look at the holder
 * between accepting an offer and answering it, which is when the old peer must still be the
 * current one.
 */
#include <QSignalSpy>
#include <QtTest>

#include "features/viewer/session/viewer_peer_holder.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/capture_profile.h"
#include "platform/media/video_frame_sink.h"

namespace {

// Both ends run on this machine, so each is given the loopback address to meet on.
WebRtcPeer::Config loopback()
{
    WebRtcPeer::Config config;
    config.addLoopbackAddress = true;
    return config;
}

/// One camera peer on the test source, joined to the holder as the signalling would join them: its offer and its
/// candidates go to the holder, the holder's answer and candidates come back.
struct Offerer
{
    Offerer(CapturePipeline &capture, ViewerPeerHolder &holder, const QString &name)
        : peer(std::make_unique<CameraPeer>(&capture, loopback()))
    {
        QObject::connect(peer.get(), &WebRtcPeer::localDescriptionCreated, [this](const QString &type, const QString &sdp) {
            offerType = type;
            offerSdp = sdp;
        });
        QObject::connect(peer.get(), &WebRtcPeer::localCandidateGathered,
            [this](const IceCandidate &candidate) { candidates.append(candidate); });
        QObject::connect(&holder, &ViewerPeerHolder::answerReady, [this, name](const QString &target, const QString &sdp) {
            // Two offerers can listen to the same holder, and each hears the answers meant for the
            // other. Without the name check the first camera would be given the second one's
            // answer.
            if (target == name)
                peer->setRemoteDescription(QStringLiteral("answer"), sdp);
        });
        QObject::connect(&holder, &ViewerPeerHolder::localCandidateGathered,
            [this, name](const QString &target, const IceCandidate &candidate) {
                if (target == name && !candidate.candidate.isEmpty())
                    peer->addRemoteCandidate(candidate);
            });
        // Started last, once the handlers are connected, so that no offer or candidate is
        // signalled before there is someone to store it.
        peer->start();
    }
    std::unique_ptr<CameraPeer> peer;
    QString offerType;
    QString offerSdp;
    QList<IceCandidate> candidates;
};

// Gives 0 while there is no peer, so a waiting check can poll it before the first one becomes
// current.
quint64 framesOf(ViewerPeer *peer)
{
    return peer ? peer->videoSink()->framesReceived() : 0;
}

} // namespace

/// The viewer's peers, one per offer, against camera peers of the media engine.
class TestViewerPeerHolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(_capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver")))); }

    /// A second offer gets a peer of its own, which takes the camera's candidates at once; its answer makes it
    /// the current one and closes the first.
    void aLaterOfferReplacesThePeerOnceAnswered()
    {
        ViewerPeerHolder holder;
        QSignalSpy current(&holder, &ViewerPeerHolder::currentChanged);
        Offerer first(_capture, holder, QStringLiteral("first"));
        QTRY_VERIFY(!first.offerSdp.isEmpty() && !first.candidates.isEmpty());
        QVERIFY(holder.acceptOffer(QStringLiteral("first"), first.offerType, first.offerSdp, loopback()));
        // Every candidate the camera has, before the answer exists: none is dropped.
        QVERIFY(!holder.current());
        for (const IceCandidate &candidate : first.candidates)
            holder.addRemoteCandidate(candidate);
        // The spy waits for a signal that comes after this call. That works because the answer is
        // made asynchronously: nothing above has let the event loop run since the offer was
        // accepted.
        QVERIFY(current.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(framesOf(holder.current()) > 3);
        // A QPointer turns null when its object is destroyed, which is how the end of the first
        // peer is seen further down.
        QPointer<ViewerPeer> firstPeer = holder.current();
        QCOMPARE(holder.currentSource(), "first");

        Offerer second(_capture, holder, QStringLiteral("second"));
        QTRY_VERIFY(!second.offerSdp.isEmpty() && !second.candidates.isEmpty());
        QVERIFY(holder.acceptOffer(QStringLiteral("second"), second.offerType, second.offerSdp, loopback()));
        // The call names no source, so the holder itself must pass these to the peer being
        // answered, although the first one is still current.
        for (const IceCandidate &candidate : second.candidates)
            holder.addRemoteCandidate(candidate);
        // Until its answer is sent the first peer stays the session's, and still plays.
        QCOMPARE(holder.current(), firstPeer.data());
        QCOMPARE(holder.livePeerCount(), 2);
        QVERIFY(current.wait(kTestWaitBackstopMs));
        QVERIFY(holder.current() != firstPeer.data());
        QCOMPARE(holder.currentSource(), "second");
        // The replaced peer leaves the count at once, but its object is deleted later from the
        // event loop, hence the waiting check on the next line.
        QCOMPARE(holder.livePeerCount(), 1);
        QTRY_VERIFY(!firstPeer);
        QTRY_VERIFY(framesOf(holder.current()) > 3);
        QTRY_COMPARE(second.peer->connectionState(), "connected");
    }

    void aFailedOfferLeavesTheCurrentPeer_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sdp");
        QTest::newRow("not an offer") << "answer" << "v=0\r\n";
        QTest::newRow("unusable offer") << "offer" << "v=0\r\nm=audio garbage\r\n";
        QTest::newRow("empty") << "offer" << "";
    }
    void aFailedOfferLeavesTheCurrentPeer()
    {
        QFETCH(QString, type);
        QFETCH(QString, sdp);
        ViewerPeerHolder holder;
        QSignalSpy current(&holder, &ViewerPeerHolder::currentChanged);
        QSignalSpy failed(&holder, &ViewerPeerHolder::offerFailed);
        Offerer camera(_capture, holder, QStringLiteral("camera"));
        QTRY_VERIFY(!camera.offerSdp.isEmpty());
        QVERIFY(holder.acceptOffer(QStringLiteral("camera"), camera.offerType, camera.offerSdp, loopback()));
        QVERIFY(current.wait(kTestWaitBackstopMs));
        ViewerPeer *peer = holder.current();

        // The bad offer comes from the same source as the current peer, and fails before the call
        // returns. Nothing from here to the first count of children may run the event loop, or the
        // half-built peer would already be deleted and the count would be one short.
        QVERIFY(!holder.acceptOffer(QStringLiteral("camera"), type, sdp, loopback()));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(holder.current(), peer);
        QVERIFY(!holder.answering());
        QCOMPARE(holder.livePeerCount(), 1);
        QCOMPARE(holder.findChildren<ViewerPeer *>().size() - 1, 1); // the half-built one is only waiting to go
        QTRY_COMPARE(holder.findChildren<ViewerPeer *>().size(), 1);
    }

    void shutDownRefusesFurtherOffers()
    {
        ViewerPeerHolder holder;
        Offerer camera(_capture, holder, QStringLiteral("camera"));
        QTRY_VERIFY(!camera.offerSdp.isEmpty());
        QVERIFY(holder.acceptOffer(QStringLiteral("camera"), camera.offerType, camera.offerSdp, loopback()));
        QVERIFY(holder.answering());
        holder.shutDown();
        QCOMPARE(holder.livePeerCount(), 0);
        // The same offer was accepted above, so it is the shutdown that refuses it and not its
        // content.
        QVERIFY(!holder.acceptOffer(QStringLiteral("camera"), camera.offerType, camera.offerSdp, loopback()));
        QTRY_VERIFY(holder.findChildren<ViewerPeer *>().isEmpty());
        // Checked after the wait above has run the event loop, so an answer still under way at the
        // shutdown had its chance to arrive and must not have made a peer current.
        QVERIFY(!holder.current());
    }

private:
    // Camera peers hold a pointer to it; as a member it outlives the ones each test makes.
    CapturePipeline _capture;
};

QTEST_MAIN(TestViewerPeerHolder)
#include "tst_viewer_peer_holder.moc"
