/*
 * Checks which handler, if any, a signalling message reaches when it passes through
 * StationSignalRouter. A RecordingRouter supplies the handlers, and each of them appends a line of
 * text to one list, so a test compares that list with the expected lines. Most cases are rows of a
 * table, each run against a fresh recorder; a separate test covers the closed state.
 */
#include <QtTest>

#include "features/streaming/carriers/station_signal_router.h"

namespace {

/// A router over one admitted viewer, "v1", that writes down every hand-over as one line.
struct RecordingRouter
{
    // Read through a lambda at the time of the call, so a test can change it after the router has
    // been built.
    bool open = true;
    QStringList calls;
    // Declared last, so the flag and the list exist before the router and outlive it. The handlers
    // capture "this"; a copied or moved recorder would still write into the original, so it is
    // used in place.
    StationSignalRouter router { {
        .open = [this] { return open; },
        .admitted = [](const QString &clientId) { return clientId == QLatin1String("v1"); },
        .joined = [this](const Json &) { calls.append(QStringLiteral("joined")); },
        .answer = [this](const Json &) { calls.append(QStringLiteral("answer")); },
        .candidate = [this](const Json &) { calls.append(QStringLiteral("candidate")); },
        .left = [this](const QString &clientId) { calls.append(QStringLiteral("left ") + clientId); },
        .command
        = [this](const QString &command,
              const Json &options) { calls.append(QStringLiteral("command %1 %2").arg(command, dumpJson(options))); },
        .talkState = [this](const QString &clientId,
                         bool active) { calls.append(QStringLiteral("talk %1 %2").arg(clientId).arg(active)); },
        .videoPreference
        = [this](const QString &clientId,
              bool videoEnabled) { calls.append(QStringLiteral("video %1 %2").arg(clientId).arg(videoEnabled)); },
    } };
};

} // namespace

class TestStationSignalRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each message reaches exactly the handler of its type; the messages that change the camera only from an
    // admitted viewer, and a field of another type drops the message whole.
    void routesEachMessageToItsHandler_data()
    {
        // Column names and types have to match the QFETCH lines of the test function below.
        QTest::addColumn<Json>("message");
        QTest::addColumn<QStringList>("calls");
        const QStringList none;
        // "v2" is not admitted, yet its join, answer and leave are expected to arrive: these types
        // do not depend on admission.
        QTest::newRow("viewer joined") << Json { { "type", "viewer-joined" }, { "clientId", "v2" } }
                                       << QStringList { "joined" };
        QTest::newRow("answer") << Json { { "type", "answer" }, { "from", "v2" } } << QStringList { "answer" };
        QTest::newRow("candidate") << Json { { "type", "candidate" } } << QStringList { "candidate" };
        QTest::newRow("viewer left") << Json { { "type", "viewer-left" }, { "clientId", "v2" } }
                                     << QStringList { "left v2" };
        // With no id there is nobody to report as gone, so the message is dropped rather than
        // passed on with an empty id.
        QTest::newRow("viewer left without id") << Json { { "type", "viewer-left" } } << none;
        QTest::newRow("command of the admitted viewer") << Json { { "type", "monitor-command" }, { "from", "v1" },
            { "command", "torch" }, { "options", { { "on", true } } } }
                                                        << QStringList { R"(command torch {"on":true})" };
        // Options are the exception to the strict type check: the number 3 is replaced by an empty
        // object and the command still goes through.
        QTest::newRow("command whose options are no object") << Json { { "type", "monitor-command" }, { "from", "v1" },
            { "command", "torch" }, { "options", 3 } } << QStringList { "command torch {}" };
        QTest::newRow("command of a stranger")
            << Json { { "type", "monitor-command" }, { "from", "v9" }, { "command", "torch" } } << none;
        QTest::newRow("command from nobody") << Json { { "type", "monitor-command" }, { "command", "torch" } } << none;
        QTest::newRow("talk state") << Json { { "type", "talk-state" }, { "from", "v1" }, { "active", true } }
                                    << QStringList { "talk v1 1" };
        // A missing flag has a default, and the defaults differ: talk counts as off (0), while
        // video, two rows further on, counts as on (1).
        QTest::newRow("talk state without active")
            << Json { { "type", "talk-state" }, { "from", "v1" } } << QStringList { "talk v1 0" };
        QTest::newRow("talk state of a stranger")
            << Json { { "type", "talk-state" }, { "from", "v9" }, { "active", true } } << none;
        QTest::newRow("video preference without value")
            << Json { { "type", "viewer-media-preference" }, { "from", "v1" } } << QStringList { "video v1 1" };
        QTest::newRow("video off") << Json { { "type", "viewer-media-preference" }, { "from", "v1" },
            { "videoEnabled", false } }
                                   << QStringList { "video v1 0" };
        // Present but of the wrong type is not the same as missing: "yes" drops the message
        // instead of falling back to 0.
        QTest::newRow("active as text") << Json { { "type", "talk-state" }, { "from", "v1" }, { "active", "yes" } }
                                        << none;
        QTest::newRow("from as number") << Json { { "type", "monitor-command" }, { "from", 1 }, { "command", "x" } }
                                        << none;
        QTest::newRow("type as number") << Json { { "type", 3 } } << none;
        // A well-formed message whose type has no handler here passes without a call.
        QTest::newRow("registered") << Json { { "type", "registered" } } << none;
        QTest::newRow("no object") << Json::array({ "viewer-joined" }) << none;
    }

    void routesEachMessageToItsHandler()
    {
        QFETCH(Json, message);
        QFETCH(QStringList, calls);
        RecordingRouter recording;
        recording.router.route(message);
        // Compares the whole list, so an extra call to another handler fails the row just as a
        // missing one does. It can follow directly because the handlers are expected to run inside
        // route().
        QCOMPARE(recording.calls, calls);
    }

    void routesNothingOnceClosed()
    {
        RecordingRouter recording;
        recording.open = false;
        recording.router.route(Json { { "type", "viewer-joined" } });
        // The same message yields "talk v1 1" in the table above, so here only the closed state
        // can keep the list empty.
        recording.router.route(Json { { "type", "talk-state" }, { "from", "v1" }, { "active", true } });
        QVERIFY(recording.calls.isEmpty());
    }
};

// No window is involved, so a core application object is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestStationSignalRouter)
#include "tst_station_signal_router.moc"
