// The connections tab and the custom server help page in the whole root view on a real X display (xvfb), reached
// from the home hub as a user reaches them, over a real preference file and the real keyring: the port, network
// and custom server fields through the keyboard, the secrets in the keyring only, the fields of another child, the
// FAQ button, and the help page's copies. Screenshots go to <build>/screenshots/settings-connections.
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "settings_view_harness.h"
#include "support/test_paths.h"

// Statically linked QML plugins need this reference, or the linker may leave them out and their
// QML modules cannot be found at run time.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

namespace {

// Shared by captureMessage and the secrets test; kept outside the class because a message handler
// is a plain function without an object.
QStringList capturedMessages;
// The handler that was active before captureMessage, or null until that is known. The scope guard
// in the secrets test puts it back.
QtMessageHandler passOn = nullptr;

// Kept for the check, and passed on so that the test's own output still shows them.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedMessages.append(message);
    // A line can arrive after the handler is installed but before its predecessor has been
    // assigned to passOn, so null has to be allowed here.
    if (passOn)
        passOn(type, context, message);
}

// The process id keeps runs apart in the keyring. Within one process the name stays the same, so
// the app finds its secrets again after stop() and start(), and keyringSecrets() looks under the
// same name.
QString keyringService()
{
    return QStringLiteral("VelmoraConnectionsViewTest-%1").arg(QCoreApplication::applicationPid());
}

} // namespace

// Each test starts the app through SettingsViewHarness, goes to the connections tab, acts on items
// found by name and then compares the item's properties with AppState. QTRY checks are used where
// a value arrives later, such as text stored after a typing pause or a popup that is still
// opening. The help page is a popup of its own, so its items are looked up through _help and not
// through item().
class TestConnectionsSettingsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. Qt Quick Controls takes its style when its QML is first loaded,
    // so the style has to be set before any test starts the app.
    void initTestCase()
    {
        // As main() styles the app.
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    // Only builds the harness. Each test calls start() itself, so it can prepare something first,
    // as the secrets test does with its message handler.
    void init() { _app = std::make_unique<SettingsViewHarness>(testScreenshotDir(), keyringService()); }
    void cleanup() { _app.reset(); }

    void theTabAndTheHelpPageAtTwoSizes_data()
    {
        // Every row runs the whole walk in a newly made harness, once narrow and once wide.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("420x760") << 420 << 760;
        QTest::newRow("1280x800") << 1280 << 800;
    }
    void theTabAndTheHelpPageAtTwoSizes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        SETTINGS_STEP(_app->start());
        SETTINGS_STEP(_app->resize(width, height));
        SETTINGS_STEP(openConnections());
        // Goes into each screenshot's name, for example help-420x760, so the second row does not
        // overwrite the pictures of the first.
        const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
        SETTINGS_STEP(shoot(QStringLiteral("connections-off-") + size));
        SETTINGS_STEP(_app->click(item("customServerSwitch")));
        QTRY_VERIFY(item("customServerFields")->isVisible());
        SETTINGS_STEP(shoot(QStringLiteral("connections-on-") + size));
        // The controls that appear with the switch make the page longer, so its lower part is
        // brought into view for a second picture.
        SETTINGS_STEP(_app->scrollIntoView(item("customLowLatencySwitch")));
        SETTINGS_STEP(shoot(QStringLiteral("connections-on-end-") + size));
        // The help button belongs to the fields that the switch shows, so this works only after
        // the click above.
        SETTINGS_STEP(openHelp());
        SETTINGS_STEP(shoot(QStringLiteral("help-") + size));
        auto *list = qobject_cast<QQuickItem *>(_help->findChild<QObject *>(QStringLiteral("customServerHelpList")));
        QVERIFY(list);
        // Moves the list to its end. With 1000 of content in a height of 700, contentY becomes
        // 300; content shorter than the list would give a negative number, which qMax turns into
        // 0.
        list->setProperty("contentY", qMax(0.0, list->property("contentHeight").toReal() - list->height()));
        SETTINGS_STEP(shoot(QStringLiteral("help-end-") + size));
    }

    // Only while the server is enabled are its controls shown; off keeps what they hold and turns its route off.
    void theCustomServerControlsFollowItsSwitch()
    {
        // Server and route are both on before the tab opens. The view has no control for the route
        // in this test, so it is set through the state.
        BabyMonitorSettings::Changes routeOn;
        routeOn.customStreamingServerEnabled = true;
        routeOn.customStreamingServerStreaming = true;
        routeOn.customStreamingPublishUrl = QStringLiteral("https://media.test/{streamId}/whip");
        SETTINGS_STEP(_app->start());
        // Has to follow start(), because the state belongs to the running app, and come before the
        // tab opens, so that the fields are filled with these values.
        _app->state().saveMonitorSettings(_app->state().monitorSettings().copyWith(routeOn));
        SETTINGS_STEP(openConnections());
        QVERIFY(item("customServerFields")->isVisible());
        for (const char *name : { "customServerHelpButton", "serverTypeDropdown", "serverTypeDropdownHelp",
                                  "customPublishUrlField", "customPlaybackUrlField", "customTokenField",
                                  "customSslSwitch", "customSslHelp", "customLowLatencySwitch", "customLowLatencyHelp" })
            QVERIFY2(item(name) && item(name)->isVisible(), name);
        QCOMPARE(item("customPublishUrlField")->property("text").toString(),
                 QStringLiteral("https://media.test/{streamId}/whip"));
        QCOMPARE(item("serverTypeDropdown")->property("count").toInt(), 1);
        QCOMPARE(item("serverTypeDropdown")->property("currentText").toString(), QStringLiteral("MediaMTX"));

        // Hides the fields and clears both flags, while the address stays stored.
        SETTINGS_STEP(_app->click(item("customServerSwitch")));
        QTRY_VERIFY(!item("customServerFields")->isVisible());
        QVERIFY(!_app->state().monitorSettings().customStreamingServerEnabled());
        QVERIFY(!_app->state().monitorSettings().customStreamingServerStreaming());
        QCOMPARE(_app->state().monitorSettings().customStreamingPublishUrl(),
                 QStringLiteral("https://media.test/{streamId}/whip"));
        // The fields come back, but the route does not: it was on at the start, was turned off
        // with the server and stays off.
        SETTINGS_STEP(_app->click(item("customServerSwitch")));
        QTRY_VERIFY(item("customServerFields")->isVisible());
        QVERIFY(_app->state().monitorSettings().customStreamingServerEnabled());
        QVERIFY(!_app->state().monitorSettings().customStreamingServerStreaming());

        SETTINGS_STEP(_app->click(item("customSslSwitch")));
        QTRY_VERIFY(!_app->state().monitorSettings().customStreamingUseSsl());
        SETTINGS_STEP(_app->click(item("customLowLatencySwitch")));
        QTRY_VERIFY(!_app->state().monitorSettings().customStreamingLowLatency());
        // Typed with a blank at each end and stored without them. The wait is needed because typed
        // text is stored only after a pause.
        SETTINGS_STEP(_app->typeInto(item("customPlaybackUrlField"), QStringLiteral(" https://media.test/{streamId} ")));
        QTRY_COMPARE(_app->state().monitorSettings().customStreamingPlaybackUrl(),
                     QStringLiteral("https://media.test/{streamId}"));

        // A help button inside a field opens its text.
        SETTINGS_STEP(_app->click(item("customPublishUrlFieldHelp")));
        QObject *info = nullptr;
        // Looks the popup up again on each try and keeps the pointer in info, so the lines below
        // work on the dialog once it has fully opened.
        QTRY_VERIFY((info = popup("settingsInfoDialog")) && info->property("opened").toBool());
        QCOMPARE(info->property("title").toString(), _app->text("customStreamingPublishUrl"));
        QCOMPARE(SettingsViewHarness::inPopup(info, "settingsInfoText")->property("text").toString(),
                 _app->text("customStreamingPublishUrlHelp"));
        SETTINGS_STEP(_app->click(SettingsViewHarness::inPopup(info, "settingsInfoOk")));
        // A closed dialog is expected to disappear from the lookup, not just to be hidden.
        QTRY_VERIFY(!popup("settingsInfoDialog"));
    }

    void thePortThroughTheKeyboard()
    {
        SETTINGS_STEP(_app->start());
        SETTINGS_STEP(openConnections());
        QQuickItem *port = item("localNetworkPortField");
        QCOMPARE(port->property("text").toString(), QStringLiteral("8787"));

        // Three digits give 808, which is below 1024 and is not stored, so the port is still 8787.
        SETTINGS_STEP(_app->typeInto(port, QStringLiteral("808")));
        QCOMPARE(_app->state().monitorSettings().localNetworkPort(), 8787);
        // The key goes to the window and from there to the field that still has the focus. It
        // makes 808 into 8080, which is in range and is stored without Return.
        QTest::keyClick(_app->window(), Qt::Key_0);
        QTRY_COMPARE(_app->state().monitorSettings().localNetworkPort(), 8080); // at its fourth digit
        QCOMPARE(port->property("text").toString(), QStringLiteral("8080"));

        // Numbers outside the range go to its nearer end, and text that is no number goes to 8787.
        // Each expected port differs from the one stored before it (8080, 1024, 65535, 8787, 9123,
        // 8787), so the wait after Return cannot be satisfied by an old value. Keep that when
        // adding rows.
        const struct { const char *typed; int stored; } submits[] = {
            { "80", 1024 }, { "70000", 65535 }, { "abc", 8787 }, { "9123", 9123 }, { "", 8787 },
        };
        for (const auto &submit : submits) {
            SETTINGS_STEP(_app->typeInto(port, QLatin1String(submit.typed)));
            // Only the first row has a known earlier port, the 8080 from above, and shows that
            // typing alone does not move 80 up to 1024.
            if (QLatin1String(submit.typed) == QLatin1String("80"))
                QCOMPARE(_app->state().monitorSettings().localNetworkPort(), 8080); // typed, not yet submitted
            QTest::keyClick(_app->window(), Qt::Key_Return);
            QTRY_COMPARE(_app->state().monitorSettings().localNetworkPort(), submit.stored);
            // The field must show the port that was stored, not the text that was typed: abc is
            // replaced by 8787.
            QTRY_COMPARE(port->property("text").toString(), QString::number(submit.stored));
        }
        // The last row submits an empty field, so 8787 has to be in the file itself and not only
        // in the state.
        QCOMPARE(storedPortInFile(), 8787);
    }

    void theNetworkNameAndPasswordThroughTheKeyboard()
    {
        SETTINGS_STEP(_app->start());
        SETTINGS_STEP(openConnections());
        // The name is made by the app and not fixed, so it is read here for comparison with the
        // field and with the state after the refused text.
        const QString storedName = _app->state().monitorSettings().directConnectionSsid();
        QQuickItem *name = item("directSsidField");
        QCOMPARE(name->property("text").toString(), storedName);
        QCOMPARE(item("directPasswordField")->property("echoMode").toInt(), 2); // TextInput.Password

        // A blank name stays in the field and is not stored.
        SETTINGS_STEP(_app->typeInto(name, QStringLiteral("   ")));
        QCOMPARE(name->property("text").toString(), QStringLiteral("   "));
        QCOMPARE(_app->state().monitorSettings().directConnectionSsid(), storedName);
        // The 33rd character is not taken.
        const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456"); // 33
        SETTINGS_STEP(_app->typeInto(name, typed));
        // The field cuts the text to 32 characters, which the rule accepts, so typing too much
        // stores the shortened name instead of nothing.
        QCOMPARE(name->property("text").toString(), typed.left(32));
        QTRY_COMPARE(_app->state().monitorSettings().directConnectionSsid(), typed.left(32));

        QQuickItem *password = item("directPasswordField");
        // Read before typing, because the seven characters below must leave exactly this password
        // in place.
        const QString storedPassword = _app->state().monitorSettings().directConnectionPassword();
        SETTINGS_STEP(_app->typeInto(password, QStringLiteral("1234567")));
        QCOMPARE(_app->state().monitorSettings().directConnectionPassword(), storedPassword);
        // The eighth character makes the password long enough, so the whole of 12345678 is stored.
        QTest::keyClick(_app->window(), Qt::Key_8);
        QTRY_COMPARE(_app->state().monitorSettings().directConnectionPassword(), QStringLiteral("12345678"));
        // What the field holds is not shown.
        QCOMPARE(password->property("displayText").toString().contains(QLatin1String("1234")), false);
    }

    // Typed in the view, the password and the token are in the keyring, "" in the preference file, in no line of
    // the log or any QML warning, and back in the next run.
    void secretsGoOnlyToTheKeyring()
    {
        // The process id makes the texts particular to this run, so finding one in the file or the
        // log points to what was typed here.
        const QString password = QStringLiteral("pw%1secret").arg(QCoreApplication::applicationPid());
        const QString token = QStringLiteral("tok%1secret").arg(QCoreApplication::applicationPid());
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=true"));
        // The list is global to the file, so lines of an earlier capture are dropped first.
        capturedMessages.clear();
        // Installed before the app starts, so the lines of loading the QML and the stored settings
        // are collected too.
        passOn = qInstallMessageHandler(captureMessage);
        // The checks below return from the test when they fail. The guard runs on every way out,
        // so later tests do not inherit the handler or the debug rules.
        const auto restore = qScopeGuard([] {
            qInstallMessageHandler(passOn);
            QLoggingCategory::setFilterRules(QString());
        });
        SETTINGS_STEP(_app->start());
        SETTINGS_STEP(openConnections());
        SETTINGS_STEP(_app->typeInto(item("directPasswordField"), password));
        SETTINGS_STEP(_app->click(item("customServerSwitch")));
        QTRY_VERIFY(item("customServerFields")->isVisible());
        // Typed with a blank at each end; the next line expects the token without them. The token
        // is the last text typed, so once it is stored the password can be compared without
        // waiting.
        SETTINGS_STEP(_app->typeInto(item("customTokenField"), QLatin1Char(' ') + token + QLatin1Char(' ')));
        QTRY_COMPARE(_app->state().monitorSettings().customStreamingBearerToken(), token);
        QCOMPARE(_app->state().monitorSettings().directConnectionPassword(), password);
        // Ends the first run. The second start uses the same preference file and keyring service,
        // so the secrets below have to come from storage.
        _app->stop();
        SETTINGS_STEP(_app->start());

        QCOMPARE(_app->state().monitorSettings().directConnectionPassword(), password);
        QCOMPARE(_app->state().monitorSettings().customStreamingBearerToken(), token);
        SETTINGS_STEP(openConnections());
        QCOMPARE(item("customTokenField")->property("text").toString(), token);

        QFile file(_app->preferencesPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        // The name of the setting has to be there, which shows that the settings were written.
        // Without it the two checks below could pass on a file that holds nothing of interest.
        QVERIFY(stored.contains("customStreamingBearerToken"));
        QVERIFY(!stored.contains(password.toUtf8()));
        QVERIFY(!stored.contains(token.toUtf8()));
        // Read with a separate program, so the check does not rely on the app's own keyring code.
        const QString secrets = keyringSecrets();
        QVERIFY2(secrets.contains(password) && secrets.contains(token), "the keyring lacks them");
        for (const QString &line : std::as_const(capturedMessages))
            QVERIFY2(!line.contains(password) && !line.contains(token), qPrintable(line));
    }

    void anotherChildsValuesInTheFields()
    {
        SETTINGS_STEP(_app->start());
        // Bo is added before any field is edited and so does not receive the values typed for the
        // first child below. Adding also makes Bo the current child, which is why the first child
        // is selected again.
        _app->state().addChild(QStringLiteral("Bo"));
        const QString a = _app->state().children().at(0).id();
        _app->state().selectChild(a);
        SETTINGS_STEP(openConnections());
        SETTINGS_STEP(_app->typeInto(item("localNetworkPortField"), QStringLiteral("9001")));
        SETTINGS_STEP(_app->typeInto(item("directSsidField"), QStringLiteral("A-net")));
        SETTINGS_STEP(_app->click(item("customServerSwitch")));
        QTRY_VERIFY(item("customServerFields")->isVisible());
        SETTINGS_STEP(_app->typeInto(item("customPublishUrlField"), QStringLiteral("https://a.test/{streamId}/whip")));
        // Waits until the address is stored, so the switch to the other child is tested with all
        // values saved.
        QTRY_COMPARE(_app->state().monitorSettings().customStreamingPublishUrl(),
                     QStringLiteral("https://a.test/{streamId}/whip"));

        SETTINGS_STEP(_app->showTab(QStringLiteral("children")));
        // The number in the row's name is the child's index, so childRow_1 is children().at(1).
        SETTINGS_STEP(_app->click(item("childRow_1")));
        QTRY_COMPARE(_app->state().currentChildId(), _app->state().children().at(1).id());
        SETTINGS_STEP(_app->showTab(QStringLiteral("connections")));
        // Bo still has 8787, so 9001 here would mean that the field kept the other child's text.
        QCOMPARE(item("localNetworkPortField")->property("text").toString(), QStringLiteral("8787"));
        // Bo's network name is generated, so the field is compared with the state and not with a
        // fixed text.
        QCOMPARE(item("directSsidField")->property("text").toString(),
                 _app->state().monitorSettings().directConnectionSsid());
        QVERIFY(!item("customServerFields")->isVisible());

        SETTINGS_STEP(_app->showTab(QStringLiteral("children")));
        SETTINGS_STEP(_app->click(item("childRow_0")));
        QTRY_COMPARE(_app->state().currentChildId(), a);
        SETTINGS_STEP(_app->showTab(QStringLiteral("connections")));
        // Going back has to bring all the typed values again, including the open server fields, so
        // the refill is checked in both directions.
        QCOMPARE(item("localNetworkPortField")->property("text").toString(), QStringLiteral("9001"));
        QCOMPARE(item("directSsidField")->property("text").toString(), QStringLiteral("A-net"));
        QVERIFY(item("customServerFields")->isVisible());
        QCOMPARE(item("customPublishUrlField")->property("text").toString(),
                 QStringLiteral("https://a.test/{streamId}/whip"));
    }

    void theFaqButtonOpensTheFaq()
    {
        SETTINGS_STEP(_app->start());
        SETTINGS_STEP(openConnections());
        SETTINGS_STEP(_app->click(item("openFaqButton")));
        QTRY_VERIFY(item("FaqScreen") && item("FaqScreen")->isVisible());
        // The page change has to be finished before the back button is clicked, since visible only
        // says that the page has begun to show.
        SETTINGS_STEP(_app->waitForNavigation());
        SETTINGS_STEP(_app->click(item("faqBack")));
        // The FAQ page must be gone from the lookup and not just covered, and the settings must
        // return on the same tab.
        QTRY_VERIFY(!item("FaqScreen"));
        QTRY_VERIFY(item("settingsScreen") && item("settingsScreen")->isVisible());
        QVERIFY(item("settingsPage_connections")->isVisible());
    }

    void theHelpPageCopiesItsExamples()
    {
        SETTINGS_STEP(_app->start());
        SETTINGS_STEP(_app->resize(420, 760));
        SETTINGS_STEP(openConnections());
        SETTINGS_STEP(_app->click(item("customServerSwitch")));
        QTRY_VERIFY(item("customServerFields")->isVisible());
        SETTINGS_STEP(openHelp());
        QCOMPARE(_help->property("title").toString(), _app->text("customStreamingServer"));
        QCOMPARE(inHelp("customServerHelpIntro")->property("text").toString(),
                 _app->text("customStreamingServerHelpIntro"));
        // In the order of the cards: entry i is the text key for the card named
        // customServerHelpCard_ plus i.
        const char *bodies[] = { "customStreamingSupportedBody", "customStreamingPublishBody",
                                 "customStreamingPlaybackBody", "customStreamingSslBody" };
        for (int i = 0; i < 4; ++i) {
            const QByteArray name = "customServerHelpCard_" + QByteArray::number(i) + "Body";
            QVERIFY2(inHelp(name.constData()), name.constData());
            QCOMPARE(inHelp(name.constData())->property("text").toString(), _app->text(bodies[i]));
        }
        // The numbers start at 0, so a missing card 4 means that the page has no more than the
        // four checked above.
        QVERIFY(!inHelp("customServerHelpCard_4Body"));

        // Written out here and not taken from CustomServerHelpState, so a changed example fails
        // this test as well. <server> and {streamId} have to be shown and copied as they stand.
        const QString examples[] = { QStringLiteral("docker run --rm -it --network=host bluenviron/mediamtx:1"),
                                     QStringLiteral("http://<server>:8889/{streamId}/whip"),
                                     QStringLiteral("http://<server>:8889/{streamId}") };
        QQuickItem *snack = inHelp("customServerHelpSnack");
        // The note must be hidden before the first copy, otherwise the later check for it would
        // say nothing.
        QVERIFY(snack && !snack->isVisible());
        for (int i = 0; i < 3; ++i) {
            const QByteArray row = "customServerExample_" + QByteArray::number(i);
            // Shown as the text it is, the placeholder included.
            QCOMPARE(inHelp((row + "Value").constData())->property("text").toString(), examples[i]);
            // Emptied before each click, so the text found afterwards was put there by this
            // button.
            QGuiApplication::clipboard()->clear();
            // The last copy's note goes first: near the page's end it would lie over the button.
            snack->setVisible(false);
            SETTINGS_STEP(_app->click(inHelp((row + "Copy").constData())));
            QTRY_COMPARE(QGuiApplication::clipboard()->text(), examples[i]);
            QTRY_VERIFY(snack->isVisible());
            QCOMPARE(snack->property("message").toString(), _app->text("copied"));
            if (i == 0)
                SETTINGS_STEP(shoot(QStringLiteral("help-copied")));
        }

        SETTINGS_STEP(_app->click(inHelp("closeHelp")));
        // The popup object remains after closing, so its visible property can still be read
        // through _help.
        QTRY_VERIFY(!_help->property("visible").toBool());
        QVERIFY(item("settingsPage_connections")->isVisible());
    }

private:
    QQuickItem *item(const char *name) const { return _app->item(name); }
    QObject *popup(const char *name) const { return _app->popup(name); }
    // Searches below the help popup's content item, and gives null when there is no content or no
    // such item. openHelp() must have run before, since _help is read without a check.
    QQuickItem *inHelp(const char *name) const
    {
        auto *content = _help->property("contentItem").value<QQuickItem *>();
        return content ? SettingsViewHarness::find(content, QLatin1String(name)) : nullptr;
    }
    // Reads the port from the preference file, past the running state. The settings are stored
    // there as one JSON text; if that text or the port in it is missing, the result is -1, which
    // no valid port equals.
    int storedPortInFile() const
    {
        const Json settings = Json::parse(_app->storedFile().getString(QStringLiteral("monitorSettings"))
                                              .value_or(QStringLiteral("{}")).toStdString());
        return settings.value("localNetworkPort", -1);
    }
    /// What the keyring holds for this test's service, read with the system's own tool.
    static QString keyringSecrets()
    {
        QProcess lookup;
        // Asks for all entries whose server attribute is this test's service name, unlocking them
        // if needed.
        lookup.start(QStringLiteral("secret-tool"), { QStringLiteral("search"), QStringLiteral("--all"),
                                                      QStringLiteral("--unlock"), QStringLiteral("server"),
                                                      keyringService() });
        // If the tool cannot be started or takes longer than ten seconds the result is empty, so
        // the check for the secrets fails instead of being skipped.
        if (!lookup.waitForFinished(10000))
            return {};
        // Both output streams are joined, so the caller finds a secret whichever of them it was
        // printed to.
        return QString::fromUtf8(lookup.readAllStandardOutput() + lookup.readAllStandardError());
    }

    // Needs a started app. State that the fields should show from the beginning has to be saved
    // before this call.
    void openConnections()
    {
        SETTINGS_STEP(_app->openSettings());
        SETTINGS_STEP(_app->showTab(QStringLiteral("connections")));
    }
    // Needs the custom server switched on, since its button is hidden otherwise. It sets _help and
    // waits until the popup is fully open, so inHelp() can be used straight afterwards.
    void openHelp()
    {
        SETTINGS_STEP(_app->click(item("customServerHelpButton")));
        QTRY_VERIFY((_help = popup("customServerHelp")) && _help->property("opened").toBool());
    }
    void shoot(const QString &name) { _app->shoot(name); }

    std::unique_ptr<SettingsViewHarness> _app;
    // Points to the popup that openHelp() found and does not own it; it is of use only while the
    // app that made the popup is running.
    QObject *_help = nullptr;
};

// Makes main() for this class. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(TestConnectionsSettingsView)
#include "tst_connections_settings_view.moc"
