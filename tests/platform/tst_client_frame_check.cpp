/*
 * Builds WebSocket frames by hand and compares what ClientFrameCheck reports about them: whether
 * the stream failed and how many bytes may be released. Each stream goes through two checkers,
 * whole and one byte at a time, and both must give the same result.
 */
#include <QtTest>

#include "platform/client_frame_check.h"

// The client frame check on streams written out byte by byte: where whole frames end, where an unmasked frame
// begins, fed at once or in the smallest pieces a network can deliver.
class TestClientFrameCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsFrameEndsAndTheFirstUnmaskedFrame_data();
    void findsFrameEndsAndTheFirstUnmaskedFrame();
};

namespace {

// Uses the three WebSocket length forms: one byte below 126, the mark 126 with two bytes below
// 65536, and the mark 127 with eight bytes above. A size of 300 is written as 126, 0x01, 0x2c,
// high byte first.
QByteArray frame(int opcode, qint64 payloadSize, bool masked = true)
{
    QByteArray bytes;
    bytes.append(char(0x80 | opcode));
    const char maskBit = masked ? char(0x80) : char(0);
    if (payloadSize < 126) {
        bytes.append(char(maskBit | payloadSize));
    } else if (payloadSize < 65536) {
        bytes.append(char(maskBit | 126)).append(char(payloadSize >> 8)).append(char(payloadSize & 0xff));
    } else {
        bytes.append(char(maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.append(char((payloadSize >> shift) & 0xff));
    }
    if (masked)
        bytes.append("\x01\x02\x03\x04", 4);
    // Payload bytes that look like headers: only lengths may tell where a frame ends.
    return bytes + QByteArray(payloadSize, char(0x81));
}

} // namespace

void TestClientFrameCheck::findsFrameEndsAndTheFirstUnmaskedFrame_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<qint64>("releasable");

    const QByteArray small = frame(0x1, 20);
    const QByteArray medium = frame(0x1, 300);
    const QByteArray large = frame(0x2, 70000);
    const QByteArray empty = frame(0x9, 0);
    const QByteArray whole = small + empty + medium + large;
    QTest::newRow("masked frames of every length form") << whole << false << qint64(whole.size());
    // Five bytes are the 4-byte header and one byte of the mask.
    QTest::newRow("a frame cut short is held back") << whole + medium.left(5) << false << qint64(whole.size());
    // Release stops where the unmasked frame begins: 26 + 308 = 334 bytes. The valid frame after
    // it changes nothing.
    QTest::newRow("unmasked after masked ones") << small + medium + frame(0x1, 5, false) + small << true
                                                << qint64(small.size() + medium.size());
    QTest::newRow("unmasked control frame first") << frame(0x8, 2, false) << true << qint64(0);
    // Ten bytes are missing, yet all that arrived is releasable, unlike the short frame above.
    const QByteArray huge = frame(0x1, 300 * 1024);
    QTest::newRow("a frame beyond the hold limit goes on as it comes")
        << huge.left(huge.size() - 10) << false << qint64(huge.size() - 10);
}

void TestClientFrameCheck::findsFrameEndsAndTheFirstUnmaskedFrame()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, fails);
    QFETCH(qint64, releasable);

    ClientFrameCheck atOnce;
    atOnce.feed(stream.constData(), stream.size());
    ClientFrameCheck byteByByte;
    for (const char byte : stream)
        byteByByte.feed(&byte, 1);
    for (const ClientFrameCheck *check : { &atOnce, &byteByByte }) {
        QCOMPARE(check->failed(), fails);
        QCOMPARE(check->releasable(), releasable);
    }
}

QTEST_GUILESS_MAIN(TestClientFrameCheck)
#include "tst_client_frame_check.moc"
