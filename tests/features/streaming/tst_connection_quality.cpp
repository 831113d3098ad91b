/*
 * Checks how a peer connection is configured and how its state becomes a label, a score and a
 * bounded history of scores. The pieces can be read as a chain: a raw state text gives a short
 * label, a label gives a score, and samples holding scores collect in a list. Each check calls
 * plain functions with fixed input, and the checks share no state, so they can run alone or in
 * another order.
 */
#include <QtTest>

#include "features/streaming/session/stream_screen_state.h"
#include "services/streaming/peer_connection_setup.h"
#include "widgets/quality_sample.h"

class TestConnectionQuality : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The whole JSON text is compared, so an extra key, a missing one or another key order fails
    // as well.
    void peerConfigurationGivesLanViewersNoIceServers()
    {
        const Json lan = PeerConnectionSetup::_peerConnectionConfig(true, QStringLiteral("stun.example.org"));
        QCOMPARE(QString::fromStdString(lan.dump()),
            QStringLiteral("{\"iceServers\":[],\"sdpSemantics\":\"unified-plan\",\"iceCandidatePoolSize\":0}"));

        const Json remote = PeerConnectionSetup::_peerConnectionConfig(false, QStringLiteral("stun.example.org"));
        // Exactly one STUN server, a single URL text, and no credentials of any kind.
        QCOMPARE(QString::fromStdString(remote.dump()),
            QStringLiteral("{\"iceServers\":[{\"urls\":\"stun:stun.example.org:19302\"}],"
                           "\"sdpSemantics\":\"unified-plan\",\"iceCandidatePoolSize\":0}"));
    }

    // Long names and bare words must lead to the same label; a state without a label of its own
    // comes back unchanged.
    void connectionStateToLabel_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        QTest::newRow("long connected") << "RTCPeerConnectionStateConnected"
                                        << "Good";
        QTest::newRow("ice completed") << "RTCIceConnectionStateCompleted"
                                       << "Good";
        QTest::newRow("bare completed") << "completed"
                                        << "Good";
        QTest::newRow("ice checking") << "RTCIceConnectionStateChecking"
                                      << "Connecting";
        QTest::newRow("bare connecting") << "connecting"
                                         << "Connecting";
        QTest::newRow("long disconnected") << "RTCPeerConnectionStateDisconnected"
                                           << "Weak";
        QTest::newRow("bare disconnected") << "disconnected"
                                           << "Weak";
        QTest::newRow("ice failed") << "RTCIceConnectionStateFailed"
                                    << "Failed";
        QTest::newRow("new passes through") << "RTCPeerConnectionStateNew"
                                            << "RTCPeerConnectionStateNew";
        QTest::newRow("closed passes through") << "RTCIceConnectionStateClosed"
                                               << "RTCIceConnectionStateClosed";
        // Case counts and the whole text must fit: this is no known state, so it comes back as it
        // went in instead of as "Good".
        QTest::newRow("comparison is exact") << "Connected"
                                             << "Connected";
    }
    void connectionStateToLabel()
    {
        QFETCH(QString, state);
        QFETCH(QString, label);
        QCOMPARE(PeerConnectionSetup::_qualityFromConnectionState(state), label);
    }

    void labelToScore_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("score");
        QTest::newRow("good") << "Good" << 1.0;
        QTest::newRow("live preview") << "Live preview" << 1.0;
        QTest::newRow("ready") << "Ready" << 1.0;
        // The text also contains "connected", which scores 1.0, so the disconnected case has to be
        // tested first to give 0.32.
        QTest::newRow("disconnected before connected") << "RTCIceConnectionStateDisconnected" << 0.32;
        QTest::newRow("connected") << "peer connected" << 1.0;
        QTest::newRow("connecting is not connected") << "Connecting" << 0.58;
        QTest::newRow("checking") << "RTCIceConnectionStateChecking" << 0.58;
        QTest::newRow("weak") << "Weak" << 0.32;
        QTest::newRow("failed") << "Failed" << 0.08;
        // Case is ignored here, unlike in the mapping from state to label.
        QTest::newRow("error in capitals") << "SOCKET ERROR" << 0.08;
        QTest::newRow("stats unavailable") << "Stats unavailable" << 0.45;
        QTest::newRow("local only") << "Local only" << 0.45;
        QTest::newRow("starting") << "Starting" << 0.45;
        // A text that fits no case, the empty one included, falls back to 0.45.
        QTest::newRow("empty") << "" << 0.45;
        QTest::newRow("new") << "RTCPeerConnectionStateNew" << 0.45;
    }
    void labelToScore()
    {
        QFETCH(QString, label);
        QFETCH(double, score);
        QCOMPARE(qualityScoreForLabel(label), score);
    }

    void historyKeepsTheNewest72InOrder()
    {
        QList<QualitySample> history;
        // 100 samples in a history of 72 push out the oldest 100 - 72 = 28, which leaves the
        // scores 0.28 to 0.99.
        for (int i = 0; i < 100; ++i)
            appendQualitySample(history, QualitySample { i / 100.0 });
        QCOMPARE(history.size(), 72);
        QCOMPARE(history.first().score, 28 / 100.0);
        QCOMPARE(history.last().score, 99 / 100.0);
        // The scores went in rising, so a strictly rising list shows that nothing was reordered or
        // doubled.
        for (int i = 1; i < history.size(); ++i)
            QVERIFY(history.at(i - 1).score < history.at(i).score);
    }
};

QTEST_GUILESS_MAIN(TestConnectionQuality)
#include "tst_connection_quality.moc"
