/*
 * Checks LullabyTrack: the stored form, which fromJson() reads back, the shorter public form, the
 * track that ships as default, and the keys without which a read fails.
 */
#include <QtTest>

#include "models/lullaby_track.h"

class TestLullabyTrack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenForms();
    void defaultTrack();
    void requiredKeys_data();
    void requiredKeys();
};

void TestLullabyTrack::writtenForms()
{
    const LullabyTrack imported(QStringLiteral("u1"), QStringLiteral("Mine"), QStringLiteral("/docs/p.mp3"), false);
    QCOMPARE(dumpJson(imported.toJson()),
        QStringLiteral(R"({"id":"u1","name":"Mine","source":"/docs/p.mp3","builtIn":false})"));
    // The public form leaves out source and builtIn, so the file path of an imported track does
    // not appear in it.
    QCOMPARE(dumpJson(imported.toPublicJson()), QStringLiteral(R"({"id":"u1","name":"Mine"})"));
    QCOMPARE(LullabyTrack::fromJson(parseJsonObject(dumpJson(imported.toJson()))), imported);
    QCOMPARE(LullabyTrack::fromJson(LullabyTrack::defaultTrack().toJson()), LullabyTrack::defaultTrack());

    // Without builtIn a track is an imported one.
    const LullabyTrack read
        = LullabyTrack::fromJson(parseJsonObject(QByteArray(R"({"id":"u2","name":"N","source":"s"})")));
    QVERIFY(!read.builtIn());
}

void TestLullabyTrack::defaultTrack()
{
    const LullabyTrack &track = LullabyTrack::defaultTrack();
    // The id and source are fixed as literals because stored data may refer to them; changing
    // either should be a deliberate step.
    QCOMPARE(track.id(), QStringLiteral("default_lullaby"));
    QCOMPARE(track.name(), QStringLiteral("Baby Sleep Music"));
    QCOMPARE(track.source(), QStringLiteral("audio/lullaby_baby_sleep_music.mp3"));
    QVERIFY(track.builtIn());
    QCOMPARE(dumpJson(track.toPublicJson()), QStringLiteral(R"({"id":"default_lullaby","name":"Baby Sleep Music"})"));
}

void TestLullabyTrack::requiredKeys_data()
{
    QTest::addColumn<QByteArray>("stored");
    // Id, name and source have no fallback, and null counts as missing. Each row spoils one key
    // and keeps the others valid, so the throw can come only from that key.
    QTest::newRow("no id") << QByteArray(R"({"name":"N","source":"s"})");
    QTest::newRow("no name") << QByteArray(R"({"id":"u","source":"s"})");
    QTest::newRow("no source") << QByteArray(R"({"id":"u","name":"N"})");
    QTest::newRow("null source") << QByteArray(R"({"id":"u","name":"N","source":null})");
    QTest::newRow("number name") << QByteArray(R"({"id":"u","name":3,"source":"s"})");
    // The flag may be absent, but when present it has to be a real boolean; the text "true" is not
    // converted.
    QTest::newRow("text flag") << QByteArray(R"({"id":"u","name":"N","source":"s","builtIn":"true"})");
}

void TestLullabyTrack::requiredKeys()
{
    QFETCH(QByteArray, stored);
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, LullabyTrack::fromJson(parseJsonObject(stored)));
}

QTEST_GUILESS_MAIN(TestLullabyTrack)
#include "tst_lullaby_track.moc"
