#include <cmath>

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "services/audio/audio_playback_error.h"
#include "services/audio/monitor_audio_service.h"

namespace {

constexpr int kOperationTimeoutMs = kTestWaitBackstopMs;

// The error a finished operation failed with, or an empty text when it succeeded.
QString failureOf(QFuture<void> future)
{
    try {
        future.waitForFinished();
    } catch (const AudioPlaybackError &error) {
        return error.message().isEmpty() ? QStringLiteral("(empty error)") : error.message();
    }
    return {};
}

// Waits, with the event loop running, until the operation has finished; then its failure text (empty: success).
#define AWAIT(future, failureVar)                                                                                      \
    do {                                                                                                               \
        auto awaited = (future);                                                                                       \
        QTRY_VERIFY_WITH_TIMEOUT(awaited.isFinished(), kOperationTimeoutMs);                                           \
        failureVar = failureOf(awaited);                                                                               \
    } while (false)

#define AWAIT_OK(future)                                                                                               \
    do {                                                                                                               \
        QString failure;                                                                                               \
        AWAIT(future, failure);                                                                                        \
        QVERIFY2(failure.isEmpty(), qPrintable(failure));                                                              \
    } while (false)

// A short mono 16-bit WAV tone, for an imported track that loops several times during a test.
void writeToneWav(const QString &path, double seconds)
{
    const int rate = 22050;
    const int count = int(seconds * rate);
    QByteArray data;
    for (int i = 0; i < count; ++i) {
        const auto sample = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        data.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
    }
    QByteArray header;
    auto u32 = [&header](quint32 v) {
        for (int i = 0; i < 4; ++i)
            header.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&header](quint16 v) { header.append(char(v & 0xff)).append(char(v >> 8)); };
    header.append("RIFF");
    u32(36 + data.size());
    header.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    header.append("data");
    u32(data.size());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(header + data);
}

QMediaPlayer *playerOf(MonitorAudioService &service, const QString &id)
{
    return service.findChild<QMediaPlayer *>(id);
}

// True when the player plays a file with exactly the bytes of that built-in sound.
bool playsAsset(QMediaPlayer *player, const QString &asset)
{
    QFile played(player->source().toLocalFile());
    QFile resource(QStringLiteral(":/assets/") + asset);
    return played.open(QIODevice::ReadOnly) && resource.open(QIODevice::ReadOnly)
        && played.readAll() == resource.readAll();
}

float volumeOf(MonitorAudioService &service, const QString &id)
{
    return playerOf(service, id)->audioOutput()->volume();
}

} // namespace

class TestMonitorAudioService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void whiteNoiseAndLullabyPlayTogether();
    void whiteNoiseVolume_data();
    void whiteNoiseVolume();
    void volumeChangeRestartsPlayingLullaby();
    void failedLullabyLeavesWhiteNoisePlaying_data();
    void failedLullabyLeavesWhiteNoisePlaying();
    void importedTrackLoops();
    void startReplacedByStopStaysStopped();
    void commands();
    void disposeReleasesBothPlayers();
    void aCacheEmptiedWhileRunningIsWrittenAgain();

private:
    QTemporaryDir _dir;
    QString _shortTone;
};

void TestMonitorAudioService::initTestCase()
{
    QVERIFY(_dir.isValid());
    _shortTone = _dir.filePath(QStringLiteral("short tone.wav"));
    writeToneWav(_shortTone, 0.4);
}

void TestMonitorAudioService::whiteNoiseAndLullabyPlayTogether()
{
    MonitorAudioService service;
    // A player's media objects come with its first sound: the first audio output loads the media backend and its
    // device monitor, which a camera that plays nothing does without.
    QVERIFY(!service.findChild<QMediaPlayer *>() && !service.findChild<QAudioOutput *>());
    AWAIT_OK(service.playWhiteNoise(0.3));
    QVERIFY(playerOf(service, QStringLiteral("tavrin_white_noise")));
    QVERIFY(!playerOf(service, QStringLiteral("tavrin_lullaby")));
    AWAIT_OK(service.playLullaby(std::nullopt, 0.8));
    QVERIFY(service.whiteNoisePlaying());
    QVERIFY(service.lullabyPlaying());

    QMediaPlayer *noise = playerOf(service, QStringLiteral("tavrin_white_noise"));
    QMediaPlayer *lullaby = playerOf(service, QStringLiteral("tavrin_lullaby"));
    QVERIFY(noise && lullaby && noise != lullaby);
    QVERIFY(playsAsset(noise, QStringLiteral("audio/white_noise.wav")));
    QVERIFY(playsAsset(lullaby, QStringLiteral("audio/lullaby_baby_sleep_music.mp3")));
    QCOMPARE(noise->loops(), int(QMediaPlayer::Infinite));
    QCOMPARE(lullaby->loops(), int(QMediaPlayer::Infinite));
    QCOMPARE(volumeOf(service, QStringLiteral("tavrin_white_noise")), 0.3f);
    QCOMPARE(volumeOf(service, QStringLiteral("tavrin_lullaby")), 0.8f);
    QCOMPARE(service.currentTrack(), LullabyTrack::defaultTrack());
    // Both really run, each at its own position.
    QTRY_VERIFY(noise->position() > 300 && lullaby->position() > 300);

    AWAIT_OK(service.stopAll());
    QVERIFY(!service.whiteNoisePlaying());
    QVERIFY(!service.lullabyPlaying());
    // Volumes and the track survive a stop.
    QCOMPARE(service.whiteNoiseVolume(), 0.3);
    QCOMPARE(service.lullabyVolume(), 0.8);
    QCOMPARE(service.currentTrack(), LullabyTrack::defaultTrack());
}

void TestMonitorAudioService::whiteNoiseVolume_data()
{
    // Each entry is one playWhiteNoise call; an invalid entry is a call without a volume.
    QTest::addColumn<QVariantList>("calls");
    QTest::addColumn<double>("expected");
    QTest::newRow("first play without a volume") << QVariantList { QVariant() } << 0.65;
    QTest::newRow("without a volume after 0.3") << QVariantList { 0.3, QVariant() } << 0.3;
    QTest::newRow("1.7 is kept as 1") << QVariantList { 1.7, QVariant() } << 1.0;
    QTest::newRow("-0.2 is kept as 0") << QVariantList { -0.2 } << 0.0;
    QTest::newRow("NaN keeps the last volume") << QVariantList { 0.4, std::nan("") } << 0.4;
}

void TestMonitorAudioService::whiteNoiseVolume()
{
    QFETCH(QVariantList, calls);
    QFETCH(double, expected);
    MonitorAudioService service;
    for (const QVariant &call : calls) {
        AWAIT_OK(service.playWhiteNoise(call.isValid() ? std::optional<double>(call.toDouble()) : std::nullopt));
        QVERIFY(service.whiteNoisePlaying());
    }
    QCOMPARE(service.whiteNoiseVolume(), expected);
    QCOMPARE(volumeOf(service, QStringLiteral("tavrin_white_noise")), float(expected));
}

void TestMonitorAudioService::volumeChangeRestartsPlayingLullaby()
{
    MonitorAudioService service;
    const LullabyTrack twinkle(QStringLiteral("twinkle_twinkle"), QStringLiteral("Twinkle Twinkle Little Star"),
        QStringLiteral("audio/lullaby_twinkle_twinkle.mp3"), true);

    // Never played: the volume is kept for the next start, and no player is made for it.
    AWAIT_OK(service.setLullabyVolume(0.3));
    QCOMPARE(service.lullabyVolume(), 0.3);
    QVERIFY(!playerOf(service, QStringLiteral("tavrin_lullaby")));

    // Stopped: only the volume changes, nothing starts.
    AWAIT_OK(service.playLullaby(twinkle, 0.9));
    AWAIT_OK(service.stopLullaby());
    QMediaPlayer *lullaby = playerOf(service, QStringLiteral("tavrin_lullaby"));
    AWAIT_OK(service.setLullabyVolume(0.4));
    QVERIFY(!service.lullabyPlaying());
    QCOMPARE(volumeOf(service, QStringLiteral("tavrin_lullaby")), 0.4f);

    AWAIT_OK(service.playLullaby(twinkle, 0.9));
    lullaby->setPosition(40'000);
    // The seek really lands (a built-in MP3 without its Xing header would fall back to about 1 s).
    QTRY_VERIFY(lullaby->position() > 40'300);

    AWAIT_OK(service.setLullabyVolume(1.6));
    QVERIFY(service.lullabyPlaying());
    QCOMPARE(service.lullabyVolume(), 1.0);
    QCOMPARE(volumeOf(service, QStringLiteral("tavrin_lullaby")), 1.0f);
    // The same track, from its beginning.
    QVERIFY(playsAsset(lullaby, QStringLiteral("audio/lullaby_twinkle_twinkle.mp3")));
    QVERIFY2(lullaby->position() < 5'000, qPrintable(QString::number(lullaby->position())));
}

void TestMonitorAudioService::failedLullabyLeavesWhiteNoisePlaying_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing imported file") << "gone.mp3" << QByteArray();
    QTest::newRow("file that is no sound") << "notes.mp3" << QByteArray("this is not audio\n").repeated(200);
}

void TestMonitorAudioService::failedLullabyLeavesWhiteNoisePlaying()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString path = _dir.filePath(fileName);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    MonitorAudioService service;
    AWAIT_OK(service.playWhiteNoise(0.5));
    AWAIT_OK(service.playLullaby(std::nullopt, 0.5));
    const LullabyTrack imported(QStringLiteral("imported"), QStringLiteral("Mine"), path, false);
    QString failure;
    AWAIT(service.playLullaby(imported, 0.7), failure);
    QVERIFY2(!failure.isEmpty(), "the failure must reach the caller");
    QVERIFY(!service.lullabyPlaying());
    QVERIFY(service.whiteNoisePlaying());
    QCOMPARE(service.currentTrack(), imported);

    // The lullaby player still works afterwards.
    AWAIT_OK(service.playLullaby(std::nullopt, 0.5));
    QVERIFY(service.lullabyPlaying());
}

void TestMonitorAudioService::importedTrackLoops()
{
    MonitorAudioService service;
    const LullabyTrack imported(QStringLiteral("tone"), QStringLiteral("Tone"), _shortTone, false);
    AWAIT_OK(service.playLullaby(imported, 0.5));
    QCOMPARE(playerOf(service, QStringLiteral("tavrin_lullaby"))->source(), QUrl::fromLocalFile(_shortTone));
    // Well past the 0.4 s file's end, it still plays.
    QTest::qWait(1'500);
    QVERIFY(service.lullabyPlaying());
}

void TestMonitorAudioService::startReplacedByStopStaysStopped()
{
    // Commands interleave: a stop that arrives while a start still loads wins, and the start ends without error.
    MonitorAudioService service;
    QFuture<void> start = service.playLullaby(std::nullopt, 0.5);
    QFuture<void> whiteNoise = service.playWhiteNoise(0.5);
    QPointer<QMediaPlayer> loading = playerOf(service, QStringLiteral("tavrin_lullaby"));
    QVERIFY(loading && loading->mediaStatus() == QMediaPlayer::LoadingMedia);
    AWAIT_OK(service.stopLullaby());
    // The loading player is not stopped (Qt's GStreamer player can deadlock when stopped while its decoder is set
    // up): it is muted and set aside, and goes once it has loaded.
    QVERIFY(loading && !loading->parent() && loading->audioOutput()->isMuted());
    QVERIFY(!playerOf(service, QStringLiteral("tavrin_lullaby")));
    QTRY_VERIFY(!loading);
    AWAIT_OK(start);
    AWAIT_OK(whiteNoise);
    QTest::qWait(LoopingAudioPlayer::kSecondVolumeDelayMs * 2);
    QVERIFY(!service.lullabyPlaying());
    QVERIFY(service.whiteNoisePlaying());

    // Two starts in a row: the later one's volume stays.
    QFuture<void> first = service.playLullaby(std::nullopt, 0.9);
    QFuture<void> second = service.playLullaby(std::nullopt, 0.2);
    AWAIT_OK(first);
    AWAIT_OK(second);
    QTest::qWait(LoopingAudioPlayer::kSecondVolumeDelayMs * 2);
    QVERIFY(service.lullabyPlaying());
    QCOMPARE(volumeOf(service, QStringLiteral("tavrin_lullaby")), 0.2f);
}

void TestMonitorAudioService::commands()
{
    MonitorAudioService service;
    const LullabyTrack twinkle(QStringLiteral("twinkle_twinkle"), QStringLiteral("Twinkle Twinkle Little Star"),
        QStringLiteral("audio/lullaby_twinkle_twinkle.mp3"), true);

    // "lullaby" while a lullaby plays stops it.
    AWAIT_OK(service.playLullaby(twinkle, 0.5));
    QMediaPlayer *lullaby = playerOf(service, QStringLiteral("tavrin_lullaby"));
    AWAIT_OK(service.applyCommand(QStringLiteral("lullaby"), 0.5));
    QVERIFY(!service.lullabyPlaying());

    // While none plays it starts the default track, whatever track was selected before.
    AWAIT_OK(service.applyCommand(QStringLiteral("lullaby"), 0.25));
    QVERIFY(service.lullabyPlaying());
    QVERIFY(playsAsset(lullaby, QStringLiteral("audio/lullaby_baby_sleep_music.mp3")));
    QCOMPARE(volumeOf(service, QStringLiteral("tavrin_lullaby")), 0.25f);

    // "white_noise" toggles white noise at the given volume and leaves the lullaby alone.
    AWAIT_OK(service.applyCommand(QStringLiteral("white_noise"), 0.4));
    QVERIFY(service.whiteNoisePlaying());
    QCOMPARE(volumeOf(service, QStringLiteral("tavrin_white_noise")), 0.4f);
    QVERIFY(service.lullabyPlaying());

    // Unknown commands change nothing.
    AWAIT_OK(service.applyCommand(QStringLiteral("lullaby_volume"), 0.9));
    AWAIT_OK(service.applyCommand(QStringLiteral("Stop_Audio"), 0.9));
    QVERIFY(service.whiteNoisePlaying() && service.lullabyPlaying());

    AWAIT_OK(service.applyCommand(QStringLiteral("stop_audio"), 0.9));
    QVERIFY(!service.whiteNoisePlaying() && !service.lullabyPlaying());

    AWAIT_OK(service.playWhiteNoise());
    AWAIT_OK(service.applyCommand(QStringLiteral("white_noise"), 0.4));
    QVERIFY(!service.whiteNoisePlaying());
}

void TestMonitorAudioService::disposeReleasesBothPlayers()
{
    MonitorAudioService service;
    AWAIT_OK(service.playWhiteNoise());
    AWAIT_OK(service.playLullaby(std::nullopt, 0.5));
    AWAIT_OK(service.dispose());
    QVERIFY(!service.whiteNoisePlaying() && !service.lullabyPlaying());
    QVERIFY(!playerOf(service, QStringLiteral("tavrin_white_noise")));
    QString failure;
    AWAIT(service.playWhiteNoise(), failure);
    QVERIFY(!failure.isEmpty());
}

void TestMonitorAudioService::aCacheEmptiedWhileRunningIsWrittenAgain()
{
    const QUrl first = MonitorAudioService::assetUrl(MonitorAudioService::kWhiteNoiseAsset);
    QVERIFY(first.isLocalFile());
    QVERIFY(QFile::remove(first.toLocalFile()));

    MonitorAudioService service;
    AWAIT_OK(service.playWhiteNoise(0.3));
    QVERIFY(service.whiteNoisePlaying());
    QVERIFY(QFileInfo::exists(first.toLocalFile()));
    AWAIT_OK(service.stopAll());
}

QTEST_GUILESS_MAIN(TestMonitorAudioService)
#include "tst_monitor_audio_service.moc"
