/*
 * Runs session descriptions through SessionDescriptionCheck and compares its verdicts: whether an
 * offer or answer is acceptable, which mids and payload types it names, and whether its audio is
 * sent. media() writes one media section, and offer() and answer() put two of them under a shared
 * header to form a matching pair. Most table rows take that pair and spoil one detail by text
 * replacement, so they depend on the exact wording and line order media() produces.
 */
#include <QtTest>

#include "platform/media/session_description_check.h"

// An offer and answer as webrtcbin writes them (bundled: the audio line of the offer rides on the video line's
// transport and carries port 0 with a=bundle-only).
namespace {

// 32 bytes, as SHA-256 gives. The line ending is part of the constant, so removing the constant
// takes out the whole line and leaves no blank one.
const QString kFingerprint = QStringLiteral(
    "a=fingerprint:sha-256 61:38:A6:72:2B:5D:57:3E:95:4C:6F:49:AF:C9:64:34:F3:18:E4:FE:43:06:DC:9F:36:17:FB:DB:B5:C1:5F:40\r\n");

// The direction line must stay directly before the rtpmap line: the sentMedia rows find the audio
// section's direction by that pair of lines.
QString media(const QString &kind, int port, const QString &payload, const QString &codec, const QString &mid,
              const QString &setup, const QString &direction, bool bundleOnly)
{
    return QStringLiteral("m=%1 %2 UDP/TLS/RTP/SAVPF %3\r\n").arg(kind).arg(port).arg(payload)
           + QStringLiteral("c=IN IP4 0.0.0.0\r\na=setup:%1\r\n").arg(setup)
           + QStringLiteral("a=ice-ufrag:JeplBLu0UySwJpzMJa5sj037O5yTQmlu\r\n"
                            "a=ice-pwd:wZlWPi82Kc0YbOu41YOoUaEE0vAt/uSe\r\n")
           + (bundleOnly ? QStringLiteral("a=bundle-only\r\n") : QString()) + QStringLiteral("a=rtcp-mux\r\n")
           + QStringLiteral("a=%1\r\na=rtpmap:%2 %3\r\na=mid:%4\r\n").arg(direction, payload, codec, mid)
           + kFingerprint;
}

// The BUNDLE group must name the same mids that offer() and answer() pass to media(), since a port
// of 0 is accepted only for a section inside the group.
const QString kHeader = QStringLiteral("v=0\r\no=- 5421360944122566967 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"
                                       "a=ice-options:trickle\r\na=group:BUNDLE video0 audio1\r\n");

QString offer()
{
    return kHeader
           + media("video", 9, "96", "H264/90000", "video0", "actpass", "sendrecv", false)
           + media("audio", 0, "111", "OPUS/48000/2", "audio1", "actpass", "sendrecv", true);
}

QString answer()
{
    return kHeader
           + media("video", 9, "96", "H264/90000", "video0", "active", "recvonly", false)
           + media("audio", 9, "111", "OPUS/48000/2", "audio1", "active", "sendrecv", false);
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name plus _data adds, so the two
// names must be kept in step.
class TestSessionDescriptionCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void offers_data();
    void offers();
    void midsAndPayloads();
    void sentMedia_data();
    void sentMedia();
};

void TestSessionDescriptionCheck::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("problem"); // empty: accepted
    // Rows edit a QString copy, because replace() and remove() change the string in place and
    // touch every occurrence, in both media sections where both match.
    const QString good = answer();
    QTest::newRow("fitting answer") << good << "";
    QTest::newRow("bundled audio line (port 0, bundle-only)")
        << QString(good).replace("m=audio 9", "m=audio 0").replace("a=mid:audio1", "a=bundle-only\r\na=mid:audio1")
        << "";
    QTest::newRow("rejected audio line") << QString(good).replace("m=audio 9", "m=audio 0") << "rejected by the peer";
    // The bundle-only flag alone does not excuse port 0; here the flag is present but the group no
    // longer lists audio1.
    QTest::newRow("port 0 with bundle-only but outside the bundle")
        << QString(good)
               .replace("m=audio 9", "m=audio 0")
               .replace("a=mid:audio1", "a=bundle-only\r\na=mid:audio1")
               .replace("BUNDLE video0 audio1", "BUNDLE video0")
        << "rejected by the peer";
    // lastIndexOf finds the audio section's fingerprint, which keeps 28 of its 32 bytes; the video
    // section's stays whole.
    QTest::newRow("truncated in the fingerprint") << good.left(good.lastIndexOf("B5:C1")) << "fingerprint";
    QTest::newRow("truncated before the audio line") << good.left(good.indexOf("m=audio")) << "1 media lines for 2";
    QTest::newRow("extra media line")
        << good + media("video", 9, "96", "H264/90000", "video2", "active", "recvonly", false) << "3 media lines for 2";
    // Both sections are valid by themselves and only their order is wrong: answer lines are
    // matched to offer lines by position.
    QTest::newRow("lines swapped")
        << kHeader + media("audio", 9, "111", "OPUS/48000/2", "audio1", "active", "sendrecv", false)
               + media("video", 9, "96", "H264/90000", "video0", "active", "recvonly", false)
        << "kind differs";
    QTest::newRow("other mid") << QString(good).replace("a=mid:audio1", "a=mid:x") << "mid differs";
    // Only the m= line changes to 112; the rtpmap line still says 111.
    QTest::newRow("payload not offered") << QString(good).replace("SAVPF 111", "SAVPF 112") << "not offered";
    QTest::newRow("DTLS role left open") << QString(good).replace("a=setup:active", "a=setup:actpass")
                                         << "DTLS role";
    QTest::newRow("no DTLS role") << QString(good).remove("a=setup:active\r\n") << "DTLS role";
    QTest::newRow("short ICE password") << QString(good).replace("a=ice-pwd:wZlWPi82Kc0YbOu41YOoUaEE0vAt/uSe", "a=ice-pwd:x")
                                        << "ICE credentials";
    QTest::newRow("plain RTP profile") << QString(good).replace("UDP/TLS/RTP/SAVPF", "RTP/AVP") << "secure RTP";
    QTest::newRow("not an SDP") << "hello" << "v=0";
    QTest::newRow("empty") << "" << "empty";
    // The text starts as a good answer, so its length, just over 70000 characters, is what has to
    // be refused.
    QTest::newRow("huge") << good + QString(70000, QLatin1Char('a')) << "too large";
    QTest::newRow("no media at all") << kHeader << "no media lines";
}

void TestSessionDescriptionCheck::answers()
{
    QFETCH(QString, answer);
    QFETCH(QString, problem);
    // The expected text is only a fragment of the message. An accepted row needs its own branch,
    // since contains() is true for an empty string and would let any problem pass.
    const QString found = SessionDescriptionCheck::problemWithAnswer(offer(), answer);
    if (problem.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void TestSessionDescriptionCheck::offers_data()
{
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QString>("problem");
    QTest::newRow("bundled offer") << offer() << "";
    // Without the flag, port 0 on the audio line means a rejected line instead of one that shares
    // the video line's transport.
    QTest::newRow("audio line offered as rejected")
        << QString(offer()).remove("a=bundle-only\r\n") << "offered as rejected";
    QTest::newRow("no fingerprint") << QString(offer()).remove(kFingerprint) << "fingerprint";
    QTest::newRow("unknown kind") << QString(offer()).replace("m=video", "m=text") << "unknown media kind";
    QTest::newRow("no mid") << QString(offer()).remove("a=mid:video0\r\n") << "no mid";
}

void TestSessionDescriptionCheck::offers()
{
    QFETCH(QString, offer);
    QFETCH(QString, problem);
    const QString found = SessionDescriptionCheck::problemWithOffer(offer);
    if (problem.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void TestSessionDescriptionCheck::midsAndPayloads()
{
    QCOMPARE(SessionDescriptionCheck::mediaIds(offer()), (QStringList{"video0", "audio1"}));
    QCOMPARE(SessionDescriptionCheck::mediaIds("garbage"), QStringList());
    // The offer spells the codec OPUS, so this also holds the lookup to ignoring case.
    QCOMPARE(SessionDescriptionCheck::payloadType(offer(), "audio", "opus"), std::optional<int>(111));
    QCOMPARE(SessionDescriptionCheck::payloadType(offer(), "video", "VP8"), std::nullopt);
}

void TestSessionDescriptionCheck::sentMedia_data()
{
    QTest::addColumn<QString>("sdp");
    QTest::addColumn<bool>("sendsAudio");
    QTest::newRow("bundled sendrecv line") << offer() << true;
    // The needle reaches into the rtpmap line for 111 because the video section is sendrecv too; a
    // bare a=sendrecv would change both.
    QTest::newRow("sendonly") << QString(offer()).replace("a=sendrecv\r\na=rtpmap:111", "a=sendonly\r\na=rtpmap:111") << true;
    QTest::newRow("recvonly") << QString(offer()).replace("a=sendrecv\r\na=rtpmap:111", "a=recvonly\r\na=rtpmap:111") << false;
    QTest::newRow("inactive") << QString(offer()).replace("a=sendrecv\r\na=rtpmap:111", "a=inactive\r\na=rtpmap:111") << false;
    // The direction still says sendrecv, but a rejected line sends nothing whatever its direction.
    QTest::newRow("rejected") << QString(offer()).remove("a=bundle-only\r\n") << false;
    QTest::newRow("no audio line") << kHeader + media("video", 9, "96", "H264/90000", "video0", "actpass", "sendrecv", false)
                                   << false;
    QTest::newRow("garbage") << QStringLiteral("garbage") << false;
}

void TestSessionDescriptionCheck::sentMedia()
{
    QFETCH(QString, sdp);
    QFETCH(bool, sendsAudio);
    QCOMPARE(SessionDescriptionCheck::sendsMedia(sdp, "audio"), sendsAudio);
}

QTEST_GUILESS_MAIN(TestSessionDescriptionCheck)
#include "tst_session_description_check.moc"
