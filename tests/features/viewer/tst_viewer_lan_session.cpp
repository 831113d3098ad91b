#include <QElapsedTimer>
#include <QImage>
#include <QtTest>

#include "core/app_state.h"
#include "notifications_stub.h"
#include "platform/desktop_notifications.h"
#include "platform/media/media_runtime.h"
#include "support/private_bus.h"
#include "viewer_media_fixture.h"

namespace {

StreamHistoryItem::Fields lanCamera(const LanCamera &camera)
{
    const AppState &app = *camera.installation.appState;
    return { .name = "Nursery", .streamId = app.sourceStreamId(), .code = app.sourcePairingCode(),
        .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(camera.port),
        .serverHttp = QStringLiteral("http://127.0.0.1:%1").arg(camera.port), .connectionMethod = "local" };
}

} // namespace

/// The viewer screen's state watching the real camera station over its LAN server, on loopback ICE.
class TestViewerLanSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void watchesTheCamera()
    {
        ViewerInstallation viewer;
        LanCamera camera;
        QVERIFY(camera.start(false));
        const StreamHistoryItem item = viewer.save(lanCamera(camera));
        auto state = viewer.open(item);
        PeerCensus census;
        QSignalSpy answered(state.get(), &ViewerScreenState::offerAnswered);
        openViewer(*state, census);

        QVERIFY(answered.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(framesOf(*state) > 5);
        QCOMPARE(state->statusMessage(), "Live");
        QTRY_VERIFY(state->firstFrameRendered()); // told on the UI thread after the sink counts the frames
        QCOMPARE(census.madeCount, 1);
        QCOMPARE(answered.size(), 1);
        // The camera holds our answer: its audio line is send-and-receive, for talk-back.
        CameraPeer *cameraPeer = camera.state->peerOf(state->viewerClientId());
        QVERIFY(cameraPeer);
        QVERIFY(mediaSection(cameraPeer->remoteDescription(), "audio").contains("a=sendrecv"));
        // Statuses are taken in; the connection label follows them and the peer's states.
        QTRY_COMPARE(state->cameraStatus().viewerCount, std::optional(1));
        QVERIFY(state->connection().samples().size() >= 2);
        // Both receive rates, from the peer's statistics.
        QTRY_VERIFY(state->audioKbps() > 0 && state->videoKbps() > 0);

        // The thumbnail of the saved camera: a PNG 360 pixels wide, and the camera was seen just now.
        QTRY_VERIFY(state->thumbnail()._historyThumbnailSaved());
        const StreamHistoryItem &saved = viewer.appState().history().first();
        QVERIFY(saved.thumbnailBase64());
        const QImage thumbnail = QImage::fromData(QByteArray::fromBase64(saved.thumbnailBase64()->toLatin1()), "PNG");
        QCOMPARE(thumbnail.width(), 360);
        QVERIFY(saved.lastConnected() > item.lastConnected());

        // Hidden while video plays: sheets close, and without a native picture-in-picture the layout comes back.
        QSignalSpy dismissed(state.get(), &ViewerScreenState::routesAboveViewerDismissRequested);
        state->windowShownChanged(false);
        QCOMPARE(dismissed.size(), 1);
        QTRY_VERIFY(!state->enteringPictureInPicture());
        QVERIFY(!state->inPictureInPicture());

        state->dispose();
        QTRY_COMPARE(camera.state->viewers(), 0);
        QTRY_COMPARE(census.alive, 0);
    }

    /// The real camera's still frames while its video plays: polls about 700 ms apart, each frame newer than the
    /// last (the camera answers 204 to an "after" it has nothing newer for), and the label stays the video's.
    void pollsStillFramesWhileVideoPlays()
    {
        ViewerInstallation viewer;
        LanCamera camera;
        QVERIFY(camera.start(false));
        auto state = viewer.open(viewer.save(lanCamera(camera)));
        PeerCensus census;
        QSignalSpy answered(state.get(), &ViewerScreenState::offerAnswered);
        openViewer(*state, census);
        QVERIFY(answered.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(framesOf(*state) > 5);
        QVERIFY(state->fallbackFramePoller());

        QElapsedTimer clock;
        clock.start();
        QList<qint64> polledAt;
        QList<qint64> streamTimes;
        QStringList labelsDuringVideo;
        connect(state->fallbackFramePoller(), &FallbackFramePoller::framePolled,
            [&](const QByteArray &, std::optional<qint64> time) {
                polledAt.append(clock.elapsed());
                streamTimes.append(time.value_or(-1));
            });
        connect(state.get(), &ViewerScreenState::changed, [&] {
            if (state->rendererHasStream())
                labelsDuringVideo.append(state->connectionStatus());
        });
        QTRY_VERIFY(polledAt.size() >= 6);
        // Answers arrive as late as the loaded camera sends them, so single gaps can be short; over six polls the
        // pace is the poller's, and a poller that asked again on each answer would be far below it.
        const qint64 averageGap = (polledAt.last() - polledAt.first()) / (polledAt.size() - 1);
        QVERIFY2(averageGap >= 500, qPrintable(QString::number(averageGap)));
        for (qsizetype i = 1; i < polledAt.size(); ++i)
            QVERIFY(streamTimes[i] > streamTimes[i - 1]);
        QVERIFY(streamTimes.first() > 0);
        QCOMPARE(state->fallbackFramePoller()->afterMillis(), std::optional(streamTimes.last()));
        QVERIFY(!QImage::fromData(*state->_fallbackFrame, "PNG").isNull());
        QVERIFY(!labelsDuringVideo.contains("Live preview"));
        QVERIFY(!state->showsStillFrame());
        QCOMPARE(state->stillFrameLabel(), QString());
        state->dispose();
    }

    /// A saved camera opened, watched, closed and opened again: the stills that come before its video (the first
    /// one at the reopen is the camera's last from before) are never called live, neither on the status pill nor
    /// on the still's own label.
    void stillsBeforeTheVideoAreNeverCalledLive()
    {
        ViewerInstallation viewer;
        LanCamera camera;
        QVERIFY(camera.start(false));
        const StreamHistoryItem item = viewer.save(lanCamera(camera));
        QStringList stillsShown; // "pill status / still label" of each change that showed a still
        for (int round = 0; round < 2; ++round) {
            auto state = viewer.open(item);
            PeerCensus census;
            connect(state.get(), &ViewerScreenState::changed, [&] {
                if (state->pictureContent() != ViewerScreenState::PictureContent::StillFrame)
                    return;
                QString pillStatus;
                for (const QVariant &line : state->statusPillLines()) {
                    if (line.toMap().value("labelKey") == QLatin1String("status"))
                        pillStatus = line.toMap().value("value").toString();
                }
                stillsShown.append(pillStatus + " / " + state->stillFrameLabel());
            });
            openViewer(*state, census);
            QTRY_VERIFY(framesOf(*state) > 5);
            QTRY_COMPARE(state->pictureContent(), ViewerScreenState::PictureContent::Video);
            state->dispose();
            QTRY_COMPARE(camera.state->viewers(), 0);
        }
        QVERIFY(!stillsShown.isEmpty()); // the reopen's first poll answers with the camera's last still
        for (const QString &shown : stillsShown)
            QVERIFY2(!shown.split(" / ").contains("Live"), qPrintable(stillsShown.join(", ")));
    }

    /// The real camera on a loud tone: "viewer" entries of the stream and a notification per entry; on a quiet
    /// tone none.
    void alertsFromTheCamerasTone_data()
    {
        QTest::addColumn<double>("toneVolume");
        QTest::addColumn<bool>("alerts");
        QTest::newRow("loud") << 0.3 << true;
        QTest::newRow("quiet") << 0.0005 << false;
    }
    void alertsFromTheCamerasTone()
    {
        QFETCH(double, toneVolume);
        QFETCH(bool, alerts);
        MediaRuntime::TestSourceLook look;
        look.toneVolume = toneVolume;
        MediaRuntime::setTestSourceLook(look);
        PrivateBus bus;
        QVERIFY(bus.isUp());
        NotificationsStub stub;
        QVERIFY(stub.serveOn(bus.connect()));
        DesktopNotifications notifications(QStringLiteral("Velmora"), bus.connect());

        ViewerInstallation viewer;
        LanCamera camera;
        QVERIFY(camera.start(false));
        const StreamHistoryItem item = viewer.save(lanCamera(camera));
        auto state = viewer.open(item);
        state->setNotifications(&notifications);
        state->setAlertSound([] {});
        ViewerScreenOptions options = state->options;
        options.soundAlertEnabled = true;
        state->setOptions(options);
        PeerCensus census;
        openViewer(*state, census);
        // Enough of the camera's statuses for its meter to settle on the tone and for several records.
        QTRY_VERIFY(state->signalingClient());
        int statuses = 0;
        connect(state->signalingClient(), &SignalingClient::eventReceived, [&](const Json &event) {
            statuses += textOf(event, "type") == QLatin1String("status") ? 1 : 0;
        });
        QTRY_VERIFY(statuses >= 8);
        const QList<MonitorEventHistoryEntry> rows = viewer.appState().monitorEventHistoryFor(item.streamId(), "viewer");
        if (alerts) {
            QVERIFY(!rows.isEmpty());
            QCOMPARE(rows.first().type(), "sound");
            QVERIFY(rows.first().score() >= rows.first().threshold());
            QTRY_COMPARE(stub.shown.size(), int(rows.size()));
            QCOMPARE(stub.shown.first().body, english("soundAlert"));
        } else {
            QVERIFY(rows.isEmpty());
            QCOMPARE(stub.shown.size(), 0);
        }
        state->dispose();
        MediaRuntime::setTestSourceLook({});
    }

    void approvalOfTheCamera_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::newRow("allowed") << true;
        QTest::newRow("denied") << false;
    }
    void approvalOfTheCamera()
    {
        QFETCH(bool, allow);
        ViewerInstallation viewer;
        LanCamera camera;
        QVERIFY(camera.start(true));
        QSignalSpy asked(camera.state.get(), &StreamScreenState::viewerApprovalRequested);
        auto state = viewer.open(viewer.save(lanCamera(camera)));
        PeerCensus census;
        openViewer(*state, census);
        QVERIFY(asked.wait(kTestWaitBackstopMs));
        QTRY_COMPARE(state->statusMessage(), english("viewerApprovalPending"));
        auto *request = asked.first().at(0).value<ViewerApprovalRequest *>();
        if (allow) {
            request->approve(false);
            QTRY_COMPARE(state->statusMessage(), "Live");
            QTRY_VERIFY(framesOf(*state) > 0);
        } else {
            request->deny();
            QTRY_COMPARE(state->statusMessage(), english("viewerRejected"));
            QVERIFY(state->signalingClient()->isClosed());
            QTRY_COMPARE(camera.state->viewers(), 0);
            // The camera goes on sending its statuses to its viewers; this screen takes in none of them.
            QCOMPARE(state->cameraStatus().viewerCount, std::nullopt);
            QCOMPARE(census.madeCount, 0);
            QCOMPARE(state->statusMessage(), english("viewerRejected"));
        }
    }

    /// Closing while an offer is answered, and right after the first frame: nothing is left and nothing arrives
    /// later.
    void closingDuringAnOffer_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("peer made") << "peer";
        QTest::newRow("answer created") << "answer";
        QTest::newRow("first frame") << "frame";
    }
    void closingDuringAnOffer()
    {
        QFETCH(QString, moment);
        ViewerInstallation viewer;
        LanCamera camera;
        QVERIFY(camera.start(false));
        auto state = viewer.open(viewer.save(lanCamera(camera)));
        ViewerScreenState::Timing timing = ViewerInstallation::fastViewerTiming();
        timing.thumbnail.firstAttemptMs = 60'000; // only the last chance on close stores one
        state->setTiming(timing);
        bool closed = false;
        auto close = [&] {
            if (!closed) {
                closed = true;
                state->dispose();
            }
        };
        PeerCensus census;
        state->setLoopbackIce(true);
        state->setPeerFactory(census.factory([&](ViewerPeer *peer) {
            if (moment == "peer")
                close();
            else if (moment == "answer")
                QObject::connect(peer, &WebRtcPeer::localDescriptionCreated, close);
        }));
        if (moment == "frame")
            connect(state.get(), &ViewerScreenState::changed, [&] {
                if (state->firstFrameRendered())
                    close();
            });
        QSignalSpy answered(state.get(), &ViewerScreenState::offerAnswered);
        state->initState();
        state->handleFirstFrame();
        QTRY_VERIFY(closed);

        QSignalSpy changed(state.get(), &ViewerScreenState::changed);
        QVERIFY(!state->signalingClient());
        QVERIFY(!state->anyTimerActive());
        QCOMPARE(state->peers().livePeerCount(), 0);
        QVERIFY(!state->rendererHasStream());
        // The camera saw the viewer leave, and the peer made for the offer is gone.
        QTRY_COMPARE(camera.state->viewers(), 0);
        QTRY_COMPARE(census.alive, 0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(answered.size(), moment == "frame" ? 1 : 0);
        if (moment == "frame") {
            // The last chance stores a thumbnail without the screen.
            state.reset();
            QTRY_VERIFY(viewer.appState().history().first().thumbnailBase64().has_value());
        }
    }
};

QTEST_MAIN(TestViewerLanSession)
#include "tst_viewer_lan_session.moc"
