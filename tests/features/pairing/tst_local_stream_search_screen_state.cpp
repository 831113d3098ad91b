#include <QtTest>

#include "core/app_localizations.h"
#include "features/pairing/local_stream_pairing_text.h"
#include "models/json_support.h"
#include "search_screen_fixture.h"
#include "support/english_texts.h"

namespace {

const QString kCameraCode = QStringLiteral("0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f");

QStringList streamIds(const LocalStreamSearchScreenState &state)
{
    QStringList ids;
    for (const QVariant &row : state.cameraRows())
        ids.append(row.toMap().value(QStringLiteral("streamId")).toString());
    return ids;
}

/// A screen whose first search found cameras 1 and 2.
struct OpenScreen
{
    OpenScreen()
    {
        state.setDiscover(lan.discover());
        state.search();
        lan.answer({ heardCamera(1, 5), heardCamera(2, 1) });
    }
    ScriptedDiscovery lan;
    LocalStreamSearchScreenState state;
    QSignalSpy chosen { &state, &LocalStreamSearchScreenState::pairingChosen };
    QSignalSpy snacks { &state, &LocalStreamSearchScreenState::snackRequested };
};

} // namespace

class TestLocalStreamSearchScreenState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchListsCamerasNewestFirst()
    {
        ScriptedDiscovery lan;
        LocalStreamSearchScreenState state;
        state.setDiscover(lan.discover());
        QSignalSpy searching(&state, &LocalStreamSearchScreenState::searchingChanged);
        state.search();
        QVERIFY(state.searching());
        // Refresh does nothing while a search runs.
        state.search();
        QCOMPARE(lan.searches(), 1);

        DiscoveredVelmoraStream noServer = heardCamera(3, 2, QString());
        DiscoveredVelmoraStream notAnObject = heardCamera(4, 0);
        notAnObject.payload = QStringLiteral("[1,2]");
        lan.answer({ heardCamera(1, 9), noServer, heardCamera(2, 1), notAnObject });
        QTRY_VERIFY(!state.searching());
        QCOMPARE(searching.size(), 2);
        // Newest first; a camera whose payload is no object is not listed.
        QCOMPARE(streamIds(state), (QStringList { cameraStreamId(2), cameraStreamId(3), cameraStreamId(1) }));
        const QVariantMap row = state.cameraRows().at(1).toMap();
        QCOMPARE(row.value(QStringLiteral("name")).toString(), QStringLiteral("Camera 3"));
        QCOMPARE(row.value(QStringLiteral("serverHttp")).toString(), QString());

        // A new search replaces the list when it ends; until then the view hides the old one.
        state.search();
        QCOMPARE(lan.searches(), 2);
        QVERIFY(state.searching());
        lan.answer({ heardCamera(5, 0) });
        QTRY_VERIFY(!state.searching());
        QCOMPARE(streamIds(state), QStringList { cameraStreamId(5) });
    }

    void aFailedSearchEndsInTheEmptyStateWithAMessage()
    {
        OpenScreen screen;
        QTRY_VERIFY(!screen.state.searching());
        screen.state.search();
        screen.lan.fail(QStringLiteral("Could not bind the discovery port 42424: Address in use"));
        QTRY_VERIFY(!screen.state.searching());
        QVERIFY(screen.state.cameras().isEmpty());
        QCOMPARE(screen.snacks.size(), 1);
        QCOMPARE(screen.snacks.first().first().toString(), english("localStreamSearchFailed"));

        // A discovery that cannot even start is the same failure; the user can search again.
        LocalStreamSearchScreenState state;
        QSignalSpy snacks(&state, &LocalStreamSearchScreenState::snackRequested);
        state.setDiscover([]() -> QFuture<QList<DiscoveredVelmoraStream>> { throw DiscoveryError(QStringLiteral("no")); });
        state.search();
        QVERIFY(!state.searching());
        QCOMPARE(snacks.size(), 1);
    }

    void theCodeTypedBeforeAScanIsThereAfterIt()
    {
        OpenScreen screen;
        QTRY_VERIFY(!screen.state.searching());
        QSignalSpy prompts(&screen.state, &LocalStreamSearchScreenState::promptChanged);
        screen.state.selectStream(1); // camera 1, heard before camera 2
        PairingCodePrompt *prompt = screen.state.prompt();
        QVERIFY(prompt);
        QCOMPARE(prompt->phase(), PairingCodePrompt::Phase::Dialog);
        // Another row while the question is open asks nothing more.
        screen.state.selectStream(0);
        QCOMPARE(screen.state.prompt(), prompt);

        prompt->setText(kCameraCode.left(8));
        prompt->dialogClosed(PairingCodePrompt::scanMarker());
        QCOMPARE(prompt->phase(), PairingCodePrompt::Phase::Scanner);
        prompt->scannerClosed(QStringLiteral("  "));
        QCOMPARE(prompt->phase(), PairingCodePrompt::Phase::Dialog);
        QCOMPARE(prompt->text(), kCameraCode.left(8));
        QVERIFY(screen.chosen.isEmpty());

        prompt->dialogClosed(QStringLiteral(" %1 ").arg(kCameraCode.toUpper()));
        QCOMPARE(screen.chosen.size(), 1);
        const QString pairing = screen.chosen.first().first().toString();
        QVERIFY(pairing.contains(QStringLiteral("\"code\":\"%1\"").arg(kCameraCode.toUpper())));
        QVERIFY(pairing.contains(QStringLiteral("\"streamId\":\"%1\"").arg(cameraStreamId(1))));
        QVERIFY(screen.snacks.isEmpty());
        QVERIFY(!screen.state.prompt());
        QCOMPARE(prompts.size(), 2);
    }

    void answersThatGiveNoPairing_data()
    {
        QTest::addColumn<QString>("step"); // how the question ends
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("mismatch"); // the snack that the QR belongs to another camera
        QTest::newRow("cancelled") << "dialog" << QString() << false;
        QTest::newRow("empty field") << "dialog" << "   " << false;
        QTest::newRow("another camera's link")
            << "dialog" << QStringLiteral("https://v.test/watch/%1?code=%2").arg(cameraStreamId(2), kCameraCode) << true;
        QTest::newRow("not a code") << "dialog" << "1234" << true;
        QTest::newRow("scanned another camera's QR")
            << "scanner" << QStringLiteral(R"({"t":"tq","s":"%1","c":"%2"})").arg(cameraStreamId(2), kCameraCode) << true;
    }
    void answersThatGiveNoPairing()
    {
        QFETCH(QString, step);
        QFETCH(QString, answer);
        QFETCH(bool, mismatch);
        OpenScreen screen;
        QTRY_VERIFY(!screen.state.searching());
        screen.state.selectStream(1);
        PairingCodePrompt *prompt = screen.state.prompt();
        if (step == QLatin1String("scanner")) {
            prompt->dialogClosed(PairingCodePrompt::scanMarker());
            prompt->scannerClosed(answer);
        } else {
            prompt->dialogClosed(answer.isNull() ? QVariant() : QVariant(answer));
        }
        QVERIFY(!screen.state.prompt());
        QVERIFY(screen.chosen.isEmpty());
        QCOMPARE(screen.snacks.size(), mismatch ? 1 : 0);
        if (mismatch)
            QCOMPARE(screen.snacks.first().first().toString(), english("qrDoesNotMatchStream"));
        // The list stays, and the next row can be asked about.
        QCOMPARE(screen.state.cameras().size(), 2);
        screen.state.selectStream(0);
        QVERIFY(screen.state.prompt());
    }

    // A right code for a camera whose beacon names no web address: the code is not sent anywhere, and the parent
    // is told the camera cannot be reached, not that the code belongs to another camera.
    void aCameraWithoutAWebAddressIsNotFound_data()
    {
        QTest::addColumn<QString>("serverHttp"); // in the beacon's payload; null: the key is missing
        QTest::newRow("empty") << "";
        QTest::newRow("not http") << "ftp://10.213.7.1/";
        QTest::newRow("missing") << QString();
    }
    void aCameraWithoutAWebAddressIsNotFound()
    {
        QFETCH(QString, serverHttp);
        ScriptedDiscovery lan;
        LocalStreamSearchScreenState state;
        state.setDiscover(lan.discover());
        QSignalSpy chosen(&state, &LocalStreamSearchScreenState::pairingChosen);
        QSignalSpy snacks(&state, &LocalStreamSearchScreenState::snackRequested);
        state.search();
        DiscoveredVelmoraStream camera = heardCamera(1, 0);
        Json payload = Json::parse(camera.payload.toStdString());
        if (serverHttp.isNull())
            payload.erase("serverHttp");
        else
            payload["serverHttp"] = serverHttp.toStdString();
        camera.payload = QString::fromStdString(payload.dump());
        camera.serverHttp = serverHttp;
        lan.answer({ camera });
        QTRY_VERIFY(!state.searching());
        QCOMPARE(state.cameras().size(), 1);

        const QStringList inputs { kCameraCode, QStringLiteral("https://v.test/watch/%1?code=%2").arg(cameraStreamId(1), kCameraCode) };
        for (const QString &input : inputs) {
            state.selectStream(0);
            QVERIFY(state.prompt());
            state.prompt()->dialogClosed(input);
        }
        QVERIFY(chosen.isEmpty());
        QCOMPARE(snacks.size(), 2);
        for (const QList<QVariant> &snack : std::as_const(snacks))
            QCOMPARE(snack.first().toString(), english("cameraNotFound"));
    }

    // The search's end reaches only a screen that is still open: a closed one handling it would log the failure
    // (and go on in a dead object).
    void aScreenClosedDuringItsSearchIgnoresTheResult()
    {
        ScriptedDiscovery lan;
        QFuture<QList<DiscoveredVelmoraStream>> search;
        auto state = std::make_unique<LocalStreamSearchScreenState>();
        state->setDiscover([&search, discover = lan.discover()] { return search = discover(); });
        state->search();
        QVERIFY(state->searching());
        state.reset();

        QTest::failOnWarning(QRegularExpression(QStringLiteral("LAN search failed")));
        // Watched after the screen's own watcher, so it hears the end after the screen would have.
        QFutureWatcher<QList<DiscoveredVelmoraStream>> ended;
        QSignalSpy settled(&ended, &QFutureWatcherBase::finished);
        ended.setFuture(search);
        lan.fail(QStringLiteral("Could not bind the discovery port 42424: Address in use"));
        QTRY_COMPARE(settled.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLocalStreamSearchScreenState)
#include "tst_local_stream_search_screen_state.moc"
