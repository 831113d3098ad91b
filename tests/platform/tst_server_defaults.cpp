/*
 * Checks that both server addresses come from their environment variables when these hold text,
 * and from the compiled-in defaults when they are unset, empty or blank. The variables belong to
 * the whole process, so a value left behind would reach the next test.
 */
#include <QtTest>

#include "platform/server_defaults.h"

class TestServerDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        qunsetenv("VELMORA_API_BASE");
        qunsetenv("VELMORA_RELAY_URL");
    }

    void buildDefaultsWithoutEnvironment()
    {
        // Qt Test calls this only after a test, so values inherited from the shell would still be
        // set in the first one.
        cleanup();
        QCOMPARE(ServerDefaults::apiBase(), QStringLiteral(VELMORA_DEFAULT_API_BASE));
        QCOMPARE(ServerDefaults::relayUrl(), QStringLiteral(VELMORA_DEFAULT_RELAY_URL));
    }

    void environmentOverrides_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("overrides");
        QTest::newRow("set") << QByteArray("http://127.0.0.1:9000") << true;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("blank") << QByteArray("  ") << false;
    }

    void environmentOverrides()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, overrides);
        qputenv("VELMORA_API_BASE", value);
        // The suffix makes the two values differ, so reading the wrong variable fails. A blank
        // value goes in bare, because the suffix would give it text.
        qputenv("VELMORA_RELAY_URL", overrides ? value + "/ws" : value);
        QCOMPARE(
            ServerDefaults::apiBase(), overrides ? QString::fromUtf8(value) : QStringLiteral(VELMORA_DEFAULT_API_BASE));
        QCOMPARE(ServerDefaults::relayUrl(),
            overrides ? QString::fromUtf8(value + "/ws") : QStringLiteral(VELMORA_DEFAULT_RELAY_URL));
    }
};

QTEST_GUILESS_MAIN(TestServerDefaults)
#include "tst_server_defaults.moc"
