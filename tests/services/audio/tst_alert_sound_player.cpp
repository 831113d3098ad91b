// The viewer's alert tone on the real sound server: recorded from the server's default sink (where the app's
// players play), each alert heard as one tone, however many came before it.
#include <QElapsedTimer>
#include <QtTest>

#include "services/audio/alert_sound_player.h"
#include "sink_recording.h"

namespace {

/// The sound server's default sink (scripts/test.sh makes it).
const QString kDefaultSink = QStringLiteral("velmora_null");
constexpr double kToneDbfs = -50.0;
constexpr qint64 kToneGapMs = 400;

} // namespace

class TestAlertSoundPlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachAlertIsHeardOnce()
    {
        QVERIFY2(SinkRecording::serverIsUp(), "no sound server");
        QElapsedTimer clock;
        clock.start();
        SinkRecording sink(kDefaultSink, clock, SinkRecording::Sink::Existing);
        QVERIFY2(sink.isRecording(), qPrintable(sink.error()));
        const auto tones = [&sink] {
            sink.collect();
            return sink.loudRuns(kToneDbfs, kToneGapMs);
        };

        AlertSoundPlayer player;
        // One alert after another, each once the last has been heard and has ended: every one is heard again,
        // from its beginning.
        constexpr int kAlerts = 5;
        for (int alert = 1; alert <= kAlerts; ++alert) {
            const qint64 playedAt = clock.elapsed();
            player.play();
            QTRY_VERIFY2(tones() >= alert,
                qPrintable(QStringLiteral("alert %1: %2 tones, loudest since %3 dBFS, recorded up to %4 ms of %5")
                        .arg(alert)
                        .arg(tones())
                        .arg(sink.loudest(playedAt, clock.elapsed()))
                        .arg(sink.windowTime(sink.levels().size()))
                        .arg(clock.elapsed())));
            QTRY_VERIFY(!player.isPlaying());
            const qint64 ended = clock.elapsed();
            // Quiet long enough to tell this tone from the next one.
            QTRY_VERIFY(clock.elapsed() - ended > kToneGapMs * 2);
        }
        QCOMPARE(tones(), kAlerts);

        // An alert while the tone still sounds starts it again: one longer sound, not two.
        player.play();
        QTRY_VERIFY(player.isPlaying());
        player.play();
        QTRY_VERIFY(tones() >= kAlerts + 1);
        QTRY_VERIFY(!player.isPlaying());
        QCOMPARE(tones(), kAlerts + 1);
    }
};

QTEST_MAIN(TestAlertSoundPlayer)
#include "tst_alert_sound_player.moc"
