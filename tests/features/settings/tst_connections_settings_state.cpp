// The connections tab's state without its views, over a real preference file: the rules of its fields, each
// control's save through the working copy, the custom server's switch and its route, the fields that follow the
// current child, and the secrets that reach only the secure store.
#include <QtTest>

#include "core/app_texts.h"
#include "features/settings/connection_settings_rules.h"
#include "features/settings/custom_server_help_state.h"
#include "features/settings/settings_screen_state.h"
#include "settings_test_fixture.h"

namespace {

// Filled by captureMessage, which has to be a plain function for qInstallMessageHandler and so
// cannot write to a member of the test class. It outlives a single test, so a test that reads it
// clears it first.
QStringList capturedMessages;

// Takes lines of each type and keeps only their text. Nothing is passed on to an earlier handler,
// so while this one is installed the lines do not reach the test's own output.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages.append(message);
}

} // namespace

// The first two tests feed text straight to ConnectionSettingsRules. Most of the others open a
// SettingsScreenState over the fixture's AppState, act on its connections() part and then read
// AppState, so a passing check means that the edit left the screen. Calling _f->open() a second
// time stands for the next run of the app over the same stored data.
class TestConnectionsSettingsState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no stored
    // value passes from one test to the next.
    void init()
    {
        _f = std::make_unique<SettingsTestFixture>();
        _f->open();
    }
    // The screen goes before the fixture because it was given a raw pointer to the fixture's
    // AppState, and because closing it can still write typed text there, as the last test shows.
    void cleanup()
    {
        _screen.reset();
        _f.reset();
    }

    // -1: nothing is stored.
    void portRules_data()
    {
        // Both entry points get the same text. While typing, a number outside 1024 to 65535 gives
        // no value; on submit it is moved to the nearer end, so 80 becomes 1024 and 70000 becomes
        // 65535. Text that is not a whole number becomes 8787 on submit.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("whileTyping");
        QTest::addColumn<int>("onSubmit");
        QTest::newRow("below the range") << "80" << -1 << 1024;
        QTest::newRow("just below") << "1023" << -1 << 1024;
        QTest::newRow("lowest") << "1024" << 1024 << 1024;
        QTest::newRow("fourth digit") << "8080" << 8080 << 8080;
        QTest::newRow("blanks around") << " 8080 " << 8080 << 8080;
        QTest::newRow("signed") << "+9123" << 9123 << 9123;
        QTest::newRow("highest") << "65535" << 65535 << 65535;
        QTest::newRow("just above") << "65536" << -1 << 65535;
        QTest::newRow("far above") << "70000" << -1 << 65535;
        // 99999999999 does not fit 32 bits but still counts as a number and is cut to 65535. The
        // last row, with twenty nines, does not fit 64 bits either and is treated like letters,
        // which gives 8787.
        QTest::newRow("larger than an int") << "99999999999" << -1 << 65535;
        QTest::newRow("negative") << "-5" << -1 << 1024;
        QTest::newRow("letters") << "abc" << -1 << 8787;
        QTest::newRow("digits then letters") << "80a" << -1 << 8787;
        QTest::newRow("decimal") << "8080.5" << -1 << 8787;
        QTest::newRow("empty") << "" << -1 << 8787;
        QTest::newRow("blank") << "   " << -1 << 8787;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << -1 << 8787;
    }
    void portRules()
    {
        QFETCH(QString, text);
        QFETCH(int, whileTyping);
        QFETCH(int, onSubmit);
        // The rule returns an optional. Mapping "no value" to -1 lets one int column hold both
        // outcomes, and -1 can never be a valid port.
        QCOMPARE(ConnectionSettingsRules::portWhileTyping(text).value_or(-1), whileTyping);
        QCOMPARE(ConnectionSettingsRules::portOnSubmit(text), onSubmit);
    }

    // "-": nothing is stored.
    void networkRules_data()
    {
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // The length limits are tested on both sides: 32 characters pass and 33 do not for the
        // name, while a password needs 8 to 63. The length counts after trimming, so 32 characters
        // with a blank at each end are still accepted.
        const QString name32 = QString(32, QLatin1Char('n'));
        QTest::newRow("name empty") << false << "" << "-";
        QTest::newRow("name blank") << false << "   " << "-";
        QTest::newRow("name one") << false << "a" << "a";
        QTest::newRow("name trimmed") << false << " Nursery cam " << "Nursery cam";
        QTest::newRow("name 32") << false << name32 << name32;
        QTest::newRow("name 32 with blanks") << false << (" " + name32 + " ") << name32;
        QTest::newRow("name 33") << false << (name32 + "n") << "-";
        const QString pw8 = QStringLiteral("12345678");
        const QString pw63 = QString(63, QLatin1Char('p'));
        QTest::newRow("password 7") << true << "1234567" << "-";
        // Eleven characters are typed but seven remain after trimming, so the blanks do not help
        // the text reach the minimum of eight.
        QTest::newRow("password 7 with blanks") << true << "  1234567  " << "-";
        QTest::newRow("password 8") << true << pw8 << pw8;
        QTest::newRow("password 8 trimmed") << true << (" " + pw8 + " ") << pw8;
        QTest::newRow("password 63") << true << pw63 << pw63;
        QTest::newRow("password 64") << true << (pw63 + "p") << "-";
        QTest::newRow("password blank") << true << "          " << "-";
    }
    void networkRules()
    {
        QFETCH(bool, password);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // One table serves both rules, and the bool column picks the function. A refused text is
        // an empty optional and not a shortened string: the 33 character name gives "-", not its
        // first 32 characters.
        const std::optional<QString> result = password ? ConnectionSettingsRules::networkPassword(text)
                                                       : ConnectionSettingsRules::networkName(text);
        QCOMPARE(result.value_or(QStringLiteral("-")), stored);
    }

    // Each control goes through the edit step: shown at once, in AppState, and there again in another run.
    void everyControlIsStoredForTheCurrentChild()
    {
        openScreen();
        ConnectionsSettingsState *c = _screen->connections();
        // Taken before the first edit, because the network name is not a fixed default and can
        // only be compared with what the state held when the screen opened.
        const BabyMonitorSettings before = _f->state->monitorSettings();
        QCOMPARE(c->portText(), QStringLiteral("8787"));
        QCOMPARE(c->networkName(), before.directConnectionSsid());
        QVERIFY(!c->networkName().isEmpty()); // made at load
        QVERIFY(!c->customServerEnabled());
        QVERIFY(c->useSsl());
        QVERIFY(c->lowLatency());

        // 808 is below 1024, so the stored port stays 8787 until the next call brings the fourth
        // digit.
        c->typePort(QStringLiteral("808"));
        QCOMPARE(_f->state->monitorSettings().localNetworkPort(), 8787);
        c->typePort(QStringLiteral("8080"));
        QCOMPARE(_f->state->monitorSettings().localNetworkPort(), 8080);
        QCOMPARE(c->portText(), QStringLiteral("8080"));
        // Shortening the text to 80 while typing leaves 8080 stored. Only the submit below turns
        // 80 into 1024, and it also puts 1024 into the field's text.
        c->typePort(QStringLiteral("80"));
        QCOMPARE(_f->state->monitorSettings().localNetworkPort(), 8080);
        c->submitPort(QStringLiteral("80"));
        QCOMPARE(_f->state->monitorSettings().localNetworkPort(), 1024);
        QCOMPARE(c->portText(), QStringLiteral("1024"));

        // Valid and refused values are mixed on purpose. The blank name, the seven character
        // password and the unknown server type each follow a good value, so the checks below would
        // show it if a refused one had replaced it.
        c->typeNetworkName(QStringLiteral(" Nursery cam "));
        c->typeNetworkName(QStringLiteral("   ")); // not saved: the name stays
        c->typeNetworkPassword(QStringLiteral("12345678"));
        c->typeNetworkPassword(QStringLiteral("1234567")); // not saved
        c->setCustomServerEnabled(true);
        c->chooseServerType(QStringLiteral("mediamtx"));
        c->chooseServerType(QStringLiteral("janus")); // no such item
        c->typePublishUrl(QStringLiteral("  https://media.test/{streamId}/whip  "));
        c->typePlaybackUrl(QStringLiteral(" https://media.test/{streamId} "));
        c->typeBearerToken(QStringLiteral("  tok-1  "));
        c->setUseSsl(false);
        c->setLowLatency(false);

        // Used for each place where the settings are held. A failing QCOMPARE returns only from
        // this lambda, not from the test, so each call is followed by a look at
        // currentTestFailed().
        const auto check = [](const BabyMonitorSettings &s) {
            QCOMPARE(s.localNetworkPort(), 1024);
            QCOMPARE(s.directConnectionSsid(), QStringLiteral("Nursery cam"));
            QCOMPARE(s.directConnectionPassword(), QStringLiteral("12345678"));
            QVERIFY(s.customStreamingServerEnabled());
            // Switching the custom server on does not switch its route on; the two flags are
            // stored separately.
            QVERIFY(!s.customStreamingServerStreaming());
            QCOMPARE(s.customStreamingServerType(), QStringLiteral("mediamtx"));
            QCOMPARE(s.customStreamingPublishUrl(), QStringLiteral("https://media.test/{streamId}/whip"));
            QCOMPARE(s.customStreamingPlaybackUrl(), QStringLiteral("https://media.test/{streamId}"));
            QCOMPARE(s.customStreamingBearerToken(), QStringLiteral("tok-1"));
            QVERIFY(!s.customStreamingUseSsl());
            QVERIFY(!s.customStreamingLowLatency());
        };
        // The same values are expected in the screen's working copy, in AppState's current
        // settings and in the current child's own settings. No event loop runs between the typing
        // and these checks, so they cannot depend on the typing pause having run out.
        check(_screen->workingCopy().settings());
        if (QTest::currentTestFailed())
            return;
        check(_f->state->monitorSettings());
        if (QTest::currentTestFailed())
            return;
        check(*_f->state->currentChild().settings());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!c->useSsl());
        QCOMPARE(c->serverType(), QStringLiteral("mediamtx"));

        // Another run of the app, over the same file and secure store.
        _screen.reset();
        // The screen was closed first since it points to the state of the earlier run. From here
        // the values have to come from what was stored, not from memory.
        _f->open();
        check(_f->state->monitorSettings());
        if (QTest::currentTestFailed())
            return;
        openScreen();
        QCOMPARE(_screen->connections()->portText(), QStringLiteral("1024"));
        QCOMPARE(_screen->connections()->bearerToken(), QStringLiteral("tok-1"));
    }

    void theServerSwitchAndItsRoute()
    {
        BabyMonitorSettings::Changes on;
        // Saved before the screen opens, so the screen starts with the server and its route both
        // on. That is needed to see that switching off clears both flags.
        on.customStreamingServerEnabled = true;
        on.customStreamingServerStreaming = true;
        on.customStreamingPublishUrl = QStringLiteral("https://media.test/{streamId}/whip");
        on.customStreamingBearerToken = QStringLiteral("kept-token");
        _f->state->saveMonitorSettings(_f->state->monitorSettings().copyWith(on));
        openScreen();
        ConnectionsSettingsState *c = _screen->connections();
        QVERIFY(c->customServerEnabled());

        c->setCustomServerEnabled(false);
        QVERIFY(!c->customServerEnabled());
        QVERIFY(!_f->state->monitorSettings().customStreamingServerEnabled());
        QVERIFY(!_f->state->monitorSettings().customStreamingServerStreaming());
        // The hidden fields keep what is stored for them.
        QCOMPARE(_f->state->monitorSettings().customStreamingPublishUrl(), QStringLiteral("https://media.test/{streamId}/whip"));
        QCOMPARE(_f->state->monitorSettings().customStreamingBearerToken(), QStringLiteral("kept-token"));

        // The route was on at the start and went off together with the server. Switching the
        // server on again must not bring it back, so the stored pair is now enabled true,
        // streaming false.
        c->setCustomServerEnabled(true);
        QVERIFY(_f->state->monitorSettings().customStreamingServerEnabled());
        QVERIFY(!_f->state->monitorSettings().customStreamingServerStreaming());

        QCOMPARE(c->publishUrl(), QStringLiteral("https://media.test/{streamId}/whip"));

        // On leaves the route as it was, even where it was left on (as another version may have stored it).
        _screen.reset();
        // Copies the earlier changes and only turns the enabled flag off, which gives a pair the
        // switch itself does not leave behind: server off, route on. Switching on must then change
        // the enabled flag alone.
        BabyMonitorSettings::Changes offWithRoute = on;
        offWithRoute.customStreamingServerEnabled = false;
        _f->state->saveMonitorSettings(_f->state->monitorSettings().copyWith(offWithRoute));
        openScreen();
        _screen->connections()->setCustomServerEnabled(true);
        QVERIFY(_f->state->monitorSettings().customStreamingServerEnabled());
        QVERIFY(_f->state->monitorSettings().customStreamingServerStreaming());
    }

    // The fields are filled again only when the child changes (and the port field when the port does): typing is
    // never overwritten by its own save.
    void theFieldsFollowTheCurrentChild()
    {
        openScreen();
        ConnectionsSettingsState *c = _screen->connections();
        // Kept because adding B below makes B the current child, and the id is the way back to A.
        const QString a = _f->state->currentChildId();
        c->typePort(QStringLiteral("9000"));
        c->typeNetworkName(QStringLiteral("A-net"));
        c->typeBearerToken(QStringLiteral("a-token"));

        // The spies are made after the first edits, so they count only what follows. One watches
        // the refill of all fields, the other that of the port field alone.
        QSignalSpy fields(c, &ConnectionsSettingsState::fieldsReset);
        QSignalSpy port(c, &ConnectionsSettingsState::portFieldReset);
        // Trimmed, this equals the stored name. The field must still not be refilled, or the blank
        // just typed would vanish under the user's cursor.
        c->typeNetworkName(QStringLiteral("A-net "));
        c->typeNetworkPassword(QStringLiteral("a-password"));
        c->typePublishUrl(QStringLiteral("https://a.test"));
        c->typePort(QStringLiteral("90")); // nothing stored
        QCOMPARE(fields.size(), 0);
        QCOMPARE(port.size(), 0);
        // A port that is stored while typing does announce its field, unlike the text fields. 90
        // above stored nothing and announced nothing; 9001 is stored and gives exactly one signal.
        c->typePort(QStringLiteral("9001"));
        QCOMPARE(port.size(), 1);
        // A submit that stores the same port still refills the field, which drops what could not be used.
        c->submitPort(QStringLiteral("9001x"));
        QCOMPARE(_f->state->monitorSettings().localNetworkPort(), 8787);
        c->typePort(QStringLiteral("8787"));
        port.clear();
        // The stored port is already 8787 here, so the signal cannot come from a changed value; it
        // has to come from the submit itself.
        c->submitPort(QStringLiteral("8787"));
        QVERIFY(port.size() >= 1);
        QCOMPARE(fields.size(), 0);
        // Puts A back on 9001 after the submits, which is the port expected when A is selected
        // again below.
        c->typePort(QStringLiteral("9001"));

        // A new child starts with a copy of A's settings, and gets its own.
        _screen->childProfiles()->addChild(QStringLiteral("B"));
        QCOMPARE(fields.size(), 1);
        QCOMPARE(c->networkName(), QStringLiteral("A-net"));
        // B gets a value different from A's in almost every field, so a value left over from the
        // wrong child would show after either switch.
        c->typePort(QStringLiteral("9002"));
        c->typeNetworkName(QStringLiteral("B-net"));
        c->typeNetworkPassword(QStringLiteral("b-password"));
        c->setCustomServerEnabled(true);
        c->typePublishUrl(QStringLiteral("https://b.test"));
        c->typePlaybackUrl(QStringLiteral("https://b.test/play"));
        c->typeBearerToken(QStringLiteral("b-token"));
        c->setLowLatency(false);

        fields.clear();
        port.clear();
        _screen->childProfiles()->selectChild(a);
        // Changing the child refills all fields once, and the port field once as the port goes
        // from 9002 back to 9001.
        QCOMPARE(fields.size(), 1);
        QCOMPARE(port.size(), 1);
        QCOMPARE(c->portText(), QStringLiteral("9001"));
        QCOMPARE(c->networkName(), QStringLiteral("A-net"));
        QCOMPARE(c->networkPassword(), QStringLiteral("a-password"));
        QVERIFY(!c->customServerEnabled());
        QCOMPARE(c->publishUrl(), QStringLiteral("https://a.test"));
        // A never had a playback address, so B's address has to be replaced by an empty text and
        // not left standing.
        QCOMPARE(c->playbackUrl(), QString());
        QCOMPARE(c->bearerToken(), QStringLiteral("a-token"));
        QVERIFY(c->lowLatency());

        _screen->childProfiles()->selectChild(_f->state->children().at(1).id());
        QCOMPARE(c->portText(), QStringLiteral("9002"));
        QCOMPARE(c->networkName(), QStringLiteral("B-net"));
        QCOMPARE(c->networkPassword(), QStringLiteral("b-password"));
        QVERIFY(c->customServerEnabled());
        QCOMPARE(c->playbackUrl(), QStringLiteral("https://b.test/play"));
        QCOMPARE(c->bearerToken(), QStringLiteral("b-token"));
        QVERIFY(!c->lowLatency());
    }

    // The password and the token are kept by the secure store only: not in the preference file, and in no line
    // of the log at any level, whatever the child.
    void secretsReachOnlyTheSecureStore()
    {
        // The process id makes the texts particular to this run, so a match in the file or the log
        // points to what was typed here.
        const QString password = QStringLiteral("pw-%1-secret").arg(QCoreApplication::applicationPid());
        const QString token = QStringLiteral("tok-%1-secret").arg(QCoreApplication::applicationPid());
        // Debug lines of these categories are turned on so that the search of the log covers them
        // too.
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=true"));
        capturedMessages.clear();
        // Installed before the screen opens and kept until the state has been opened again, so the
        // lines of loading, saving, copying to a second child and reloading are all collected.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        openScreen();
        ConnectionsSettingsState *c = _screen->connections();
        c->typeNetworkPassword(password);
        c->setCustomServerEnabled(true);
        c->typeBearerToken(token);
        // The new child starts with a copy of the settings, secrets included, so storing a second
        // child is covered as well.
        _screen->childProfiles()->addChild(QStringLiteral("B"));
        _screen.reset();
        _f->open();
        // Put back before the first check, because a failing check returns at once and would leave
        // the capturing handler installed for later tests.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());

        QCOMPARE(_f->state->monitorSettings().directConnectionPassword(), password);
        QCOMPARE(_f->state->monitorSettings().customStreamingBearerToken(), token);
        QFile file(_f->preferencesPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        // An empty file would pass the two checks below without proving anything.
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(password.toUtf8()));
        QVERIFY(!stored.contains(token.toUtf8()));
        QStringList inSecureStore = _f->secure.values().values();
        QVERIFY(inSecureStore.contains(password));
        QVERIFY(inSecureStore.contains(token));
        for (const QString &line : std::as_const(capturedMessages))
            QVERIFY2(!line.contains(password) && !line.contains(token), qPrintable(line));
    }

    void theHelpPagesExamples()
    {
        const QVariantList examples = CustomServerHelpState::examples();
        // The size is checked before at() is used, since QVariantList::at needs an index inside
        // the list.
        QCOMPARE(examples.size(), 3);
        const auto at = [&examples](int i, const char *field) { return examples.at(i).toMap().value(field).toString(); };
        QCOMPARE(at(0, "labelKey"), QStringLiteral("dockerCommand"));
        QCOMPARE(at(0, "value"), QStringLiteral("docker run --rm -it --network=host bluenviron/mediamtx:1"));
        QCOMPARE(at(1, "labelKey"), QStringLiteral("customStreamingPublishUrl"));
        QCOMPARE(at(1, "value"), QStringLiteral("http://<server>:8889/{streamId}/whip"));
        QCOMPARE(at(2, "labelKey"), QStringLiteral("customStreamingPlaybackUrl"));
        QCOMPARE(at(2, "value"), QStringLiteral("http://<server>:8889/{streamId}"));
        // Typed into the connections tab as they are, the addresses keep their placeholder for the camera.
        openScreen();
        _screen->connections()->typePublishUrl(at(1, "value"));
        _screen->connections()->finishTyping(); // the field is left
        QCOMPARE(_f->state->monitorSettings().customStreamingPublishUrl(), at(1, "value"));
    }

    // Each key shows at once; the text is stored once typing pauses, at once when the field is left, and when
    // the page closes: one write for a whole address, and nothing typed lost.
    void typingIsStoredOncePausedLeftOrClosed()
    {
        openScreen();
        ConnectionsSettingsState *c = _screen->connections();
        // Made after the screen opened, so only saves caused by the typing are counted.
        QSignalSpy stored(_f->state.get(), &AppState::changed);
        const QString url = QStringLiteral("https://media.test/live/nursery");
        // Types the address one character longer each time, 31 calls in all. No event loop runs in
        // between, so a timer cannot fire and the count below is still 0.
        for (int length = 1; length <= url.size(); ++length)
            c->typePlaybackUrl(url.left(length));
        QCOMPARE(c->playbackUrl(), url);
        QCOMPARE(stored.count(), 0);
        // Waiting runs the event loop, which lets the pause end. The 31 calls must arrive as a
        // single change.
        QTRY_COMPARE(stored.count(), 1);
        QCOMPARE(_f->state->monitorSettings().customStreamingPlaybackUrl(), url);

        c->typePublishUrl(QStringLiteral("https://media.test/whip"));
        // Stores without waiting: the count goes from 1 to 2 before any event loop runs.
        c->finishTyping();
        QCOMPARE(stored.count(), 2);
        QCOMPARE(_f->state->monitorSettings().customStreamingPublishUrl(), QStringLiteral("https://media.test/whip"));

        c->typeBearerToken(QStringLiteral("tok-2"));
        // The token is still waiting for its pause here, so closing the screen has to write it.
        // The AppState belongs to the fixture and is still there to be read afterwards.
        _screen.reset();
        QCOMPARE(_f->state->monitorSettings().customStreamingBearerToken(), QStringLiteral("tok-2"));
    }

private:
    // Builds a new screen over the fixture's current state. After _f->open() it has to be called
    // again, because the pointer given here is not updated.
    void openScreen()
    {
        _screen = std::make_unique<SettingsScreenState>();
        _screen->setTexts(&_texts);
        _screen->setAppState(_f->state.get());
    }

    // Members are destroyed in reverse order, so the screen goes before the texts and the fixture
    // it points to. Keep _screen last.
    std::unique_ptr<SettingsTestFixture> _f;
    AppTexts _texts;
    std::unique_ptr<SettingsScreenState> _screen;
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it.
QTEST_MAIN(TestConnectionsSettingsState)
#include "tst_connections_settings_state.moc"
