// The settings page in the whole root view on a real X display (xvfb), opened from the home hub as a user opens
// it, over a real preference file and the real keyring: per-child settings across children and reopening, the
// language, device name, trusted devices, children, reset, routing region and beta testing, and a failing secure
// store. Screenshots of every tab and dialog go to <build>/screenshots/settings for a person to look at.
#include <QQuickStyle>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include "settings_view_harness.h"
#include "support/cut_texts.h"
#include "support/loopback_http_server.h"
#include "support/test_paths.h"

// The QML modules are linked in statically. Naming their plugins here keeps the linker from
// dropping them; without that the engine would not find the modules when the root view loads.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

namespace {

// Looks in the preference file and not in the running app, so the per-child test can check child
// A's stored value while child B is current. The result is nullopt for a child that is not stored
// or has no settings, and true when the settings lack the key.
std::optional<bool> storedBackgroundAudio(const PreferenceStore &file, const QString &childId)
{
    // An absent list is read as an empty one, which leads to nullopt.
    for (const QString &text : file.getStringList(QStringLiteral("children")).value_or(QStringList())) {
        const Json child = Json::parse(text.toStdString());
        // The id is read with an empty default, so an entry without an id does not match a real
        // child's id and the search goes on.
        if (QString::fromStdString(child.value("id", std::string())) == childId && child.contains("settings"))
            return child["settings"].value("backgroundAudio", true);
    }
    return std::nullopt;
}

/// A geolocation service that answers from a thread of its own. On the UI thread its answer would wait for that
/// thread, which a loaded machine can hold past the detection's 2 s limit; the detection then falls back to the
/// locale's region.
class GeoServiceThread
{
public:
    // Starts the thread, then builds the server on it and waits for that. By the time the
    // constructor returns, url() has its final value.
    explicit GeoServiceThread(const QByteArray &answer)
    {
        // Has to come before onThread(), which waits for an answer from this thread's event loop.
        _thread.start();
        onThread([this, answer] {
            // Created inside the thread, so that the server and its sockets belong to it and
            // requests are handled there, even while the test's own thread is busy.
            _server = std::make_unique<LoopbackHttpServer>();
            // The answer is captured by value because the handler goes on being used long after
            // the constructor's argument is gone.
            _server->setHandler([answer](const QHttpServerRequest &) {
                return QHttpServerResponse(QByteArrayLiteral("application/json"), answer);
            });
            if (_server->start())
                _url = _server->httpUrl();
        });
    }
    ~GeoServiceThread()
    {
        // The server is destroyed on the thread it belongs to, and while that thread's event loop
        // still runs. After quit() no one would take the queued call, and the blocking wait would
        // not end.
        onThread([this] { _server.reset(); });
        _thread.quit();
        // A QThread must not be destroyed while it is still running, so the destructor waits for
        // it to finish.
        _thread.wait();
    }
    /// Empty when no port could be bound.
    QUrl url() const { return _url; }
    // The list of requests is read on the server's thread, where it also grows, so the count
    // cannot be taken in the middle of a change.
    qsizetype requestCount()
    {
        qsizetype count = 0;
        onThread([this, &count] { count = _server->requests().size(); });
        return count;
    }

private:
    // Runs the work on the server's thread and returns when it is done. Because the caller waits,
    // the work may capture local variables by reference. It must not be called from that thread
    // itself: a blocking call to one's own thread waits for ever.
    void onThread(const std::function<void()> &work)
    {
        // An object without a job of its own; the call is run in whichever thread this object
        // lives in, hence the move. When it is destroyed at the end of the function its thread has
        // already finished the call.
        QObject context;
        context.moveToThread(&_thread);
        QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
    }

    QThread _thread;
    std::unique_ptr<LoopbackHttpServer> _server;
    // Written once, during the constructor's blocking call, and just read afterwards, so it needs
    // no lock.
    QUrl _url;
};

} // namespace

// Drives the whole app through its window. A test first writes the preferences it needs, then
// starts the app, sets the window size and opens the settings. Clicks and keys go through the
// window; the outcome is read from item properties, the app state and the preference file. Effects
// that arrive through the event loop are awaited with the QTRY macros, and pointers to items are
// looked up again once the page has been closed.
class TestSettingsScreenView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test loads QML. Qt Quick Controls takes its style when it is first
    // loaded, and a later call would have no effect.
    void initTestCase()
    {
        // As main() styles the app.
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    void init()
    {
        // The process id in the name keeps two runs at the same time from using the same entries
        // in the keyring.
        _app = std::make_unique<SettingsViewHarness>(
            screenshotDir(), QStringLiteral("VelmoraSettingsViewTest-%1").arg(QCoreApplication::applicationPid()));
    }
    void cleanup() { _app.reset(); }

    // Every tab in English and German at both sizes: shown, with no label cut (elided or wider than its box).
    void everyTabAtTwoSizes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("en 420x760") << "en" << 420 << 760;
        QTest::newRow("en 1280x800") << "en" << 1280 << 800;
        QTest::newRow("de 420x760") << "de" << 420 << 760;
        QTest::newRow("de 1280x800") << "de" << 1280 << 800;
    }
    void everyTabAtTwoSizes()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(int, height);
        // Written before start(), so the app comes up in this language instead of being switched
        // to it.
        _app->preferences().setString(QStringLiteral("languageCode"), language);
        SETTINGS_STEP(_app->start());
        _app->resize(width, height);
        SETTINGS_STEP(_app->openSettings());
        QCOMPARE(_app->item("settingsTitle")->property("text").toString(), _app->text("settings"));
        const QStringList keys = SettingsScreenState::tabKeys();
        // The tab bar has to have one tab for each key, since the loop below visits the tabs by
        // key.
        QCOMPARE(_app->item("settingsTabs")->property("count").toInt(), keys.size());
        QVERIFY(_app->item("settingsPage_general")->isVisible());
        // At the narrow width the tabs overflow, and the hint shows more to the right.
        QTRY_COMPARE(_app->item("rightScrollHint")->isVisible(), width < 800);
        // Cut labels are gathered over all the tabs and checked once at the end, so one run names
        // every cut label and still takes every screenshot.
        QStringList cut;
        for (int i = 0; i < keys.size(); ++i) {
            _app->showTab(keys.at(i));
            // Kept in a variable because item() gets a pointer into these bytes.
            const QByteArray page = "settingsPage_" + keys.at(i).toLatin1();
            QTRY_VERIFY(_app->item(page.constData())->isVisible());
            // The sizes of labels are measured next, so the page has to be at rest first.
            _app->settle();
            cut << CutTexts::under(QStringLiteral("%1 %2x%3 %4").arg(language).arg(width).arg(height).arg(keys.at(i)),
                                   _app->item("settingsScreen"));
            // The index comes before the key, so that the files sort in the order of the tabs, as
            // in tab-en-0-general-420x760.
            _app->shoot(QStringLiteral("tab-%1-%2-%3-%4x%5").arg(language).arg(i).arg(keys.at(i)).arg(width).arg(height));
        }
        // The loop ended on the last tab. In the narrow window the row has scrolled to get there,
        // so the other chevron must now show that there is more to the left.
        if (width < 800)
            QTRY_VERIFY(_app->item("leftScrollHint")->isVisible());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // The tab row opens at its start: the first tab whole, beside the bar's left edge, no chevron over it; at both
    // sizes, in English and German, and again after the language is changed on the open page.
    void theFirstTabOpensWhole_data()
    {
        // Both languages are used as the starting one, so the change in the test goes from English
        // to German in two rows and from German to English in the other two.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("en 420x760") << "en" << 420 << 760;
        QTest::newRow("de 420x760") << "de" << 420 << 760;
        QTest::newRow("en 1280x800") << "en" << 1280 << 800;
        QTest::newRow("de 1280x800") << "de" << 1280 << 800;
    }
    void theFirstTabOpensWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(int, height);
        _app->preferences().setString(QStringLiteral("languageCode"), language);
        SETTINGS_STEP(_app->start());
        _app->resize(width, height);
        SETTINGS_STEP(_app->openSettings());
        // Measured before any tab has been clicked, because choosing a tab could itself scroll the
        // row into place.
        SETTINGS_STEP(expectFirstTabWhole(QStringLiteral("opened")));
        _app->shoot(QStringLiteral("tabs-opened-%1-%2x%3").arg(language).arg(width).arg(height));

        // The other language's longer or shorter labels resize every tab under the open page.
        const QString other = language == QStringLiteral("de") ? QStringLiteral("en") : QStringLiteral("de");
        _app->choose(_app->item("languageDropdown"), other);
        // The new language arrives a turn after the choice. Waiting for the new label makes sure
        // that the tabs are measured with their new widths and not with the old ones.
        QTRY_COMPARE(_app->item("settingsTab_general")->property("text").toString(), _app->text("general"));
        SETTINGS_STEP(expectFirstTabWhole(QStringLiteral("after the language change")));
        _app->shoot(QStringLiteral("tabs-language-changed-%1-%2x%3").arg(other).arg(width).arg(height));

        // Scrolled to the last tab and opened anew, the row starts at its first tab again.
        _app->showTab(SettingsScreenState::tabKeys().constLast());
        // Closed while the row stands at its last tab, so a scroll position carried over to the
        // next opening would show up here.
        SETTINGS_STEP(_app->closeSettings());
        SETTINGS_STEP(_app->openSettings());
        SETTINGS_STEP(expectFirstTabWhole(QStringLiteral("reopened")));
    }

    // Tried as a new user would: the switch belongs to the child that is current, and stays after reopening.
    void backgroundAudioIsPerChild()
    {
        SETTINGS_STEP(_app->start());
        _app->resize(420, 760);
        // A new child becomes the current one, so A is selected again below before the page opens.
        _app->state().addChild(QStringLiteral("Bo"));
        const QString a = _app->state().children().at(0).id();
        const QString b = _app->state().children().at(1).id();
        _app->state().selectChild(a);
        SETTINGS_STEP(_app->openSettings());
        // This pointer is good for as long as the page stays open. After the page has been closed,
        // the switch is looked up by name again.
        QQuickItem *audio = _app->item("backgroundAudioSwitch");
        // A click goes to a place in the window, so the switch has to be inside the visible part
        // first; at 760 pixels high it may lie further down.
        _app->scrollIntoView(audio);
        // On at the start, so the click below turns it off; a switch that began as off would make
        // the rest of the test run backwards.
        QVERIFY(audio->property("checked").toBool());
        _app->click(audio);
        QTRY_VERIFY(!audio->property("checked").toBool());
        QCOMPARE(storedBackgroundAudio(_app->storedFile(), a), std::optional(false));

        _app->showTab(QStringLiteral("children"));
        // The rows may not exist yet right after the tab is chosen, hence the wait before the
        // click.
        QTRY_VERIFY(_app->item("childRow_1"));
        _app->click(_app->item("childRow_1"));
        QTRY_COMPARE(_app->state().currentChildId(), b);
        _app->showTab(QStringLiteral("general"));
        QTRY_VERIFY(_app->item("backgroundAudioSwitch")->property("checked").toBool());
        // Choosing Bo must not write Bo's value over A's: A's off is still in the file while the
        // switch already shows Bo's on.
        QCOMPARE(storedBackgroundAudio(_app->storedFile(), a), std::optional(false));

        // Closed and opened while Bo is current, so that the page has to load Bo's value afresh
        // and not the last one edited, which was A's.
        SETTINGS_STEP(_app->closeSettings());
        SETTINGS_STEP(_app->openSettings());
        QVERIFY(_app->item("backgroundAudioSwitch")->property("checked").toBool()); // Bo's
        _app->showTab(QStringLiteral("children"));
        _app->click(_app->item("childRow_0"));
        QTRY_COMPARE(_app->state().currentChildId(), a);
        _app->showTab(QStringLiteral("general"));
        QTRY_VERIFY(!_app->item("backgroundAudioSwitch")->property("checked").toBool());
    }

    void theWholeAppInGermanAndBack()
    {
        SETTINGS_STEP(_app->start());
        _app->resize(420, 760);
        SETTINGS_STEP(_app->openSettings());
        QQuickItem *language = _app->item("languageDropdown");
        QCOMPARE(language->property("count").toInt(), 72);
        // The expected texts are written out in this test instead of being looked up, so it fails
        // if the title stays in English, even if the lookup did the same.
        QCOMPARE(language->property("currentText").toString(), QStringLiteral("System language"));
        _app->choose(language, QStringLiteral("de"));
        QTRY_COMPARE(_app->item("settingsTitle")->property("text").toString(), QStringLiteral("Einstellungen"));
        QCOMPARE(_app->storedFile().getString(QStringLiteral("languageCode")), std::optional<QString>("de"));
        // A language is listed under its own name for itself, so the entry reads the same whatever
        // language the app is in.
        QCOMPARE(_app->item("languageDropdown")->property("currentText").toString(), QStringLiteral("Deutsch"));
        _app->shoot(QStringLiteral("language-de-general"));
        SETTINGS_STEP(_app->closeSettings());
        _app->shoot(QStringLiteral("language-de-home"));
        SETTINGS_STEP(_app->openSettings());
        _app->choose(_app->item("languageDropdown"), QStringLiteral("system"));
        QTRY_COMPARE(_app->item("settingsTitle")->property("text").toString(), QStringLiteral("Settings"));
        // Going back to the system's language removes the key, so the next start has no choice to
        // read.
        QVERIFY(!_app->storedFile().contains(QStringLiteral("languageCode")));
    }

    void aBlankDeviceNameStoresTheGenericName()
    {
        SETTINGS_STEP(_app->start());
        SETTINGS_STEP(_app->openSettings());
        QQuickItem *field = _app->item("deviceNameField");
        QCOMPARE(field->property("text").toString(), _app->state().deviceName());
        // Set as a property, without typing; a text that is already empty when the button is
        // clicked is what matters here.
        field->setProperty("text", QString());
        _app->click(_app->item("saveDeviceName"));
        QTRY_COMPARE(_app->storedFile().getString(QStringLiteral("deviceDisplayName")),
                     std::optional<QString>("Velmora device"));
        // "Velmora device" is now stored and the field still shows nothing: a save does not write
        // back into the field.
        QCOMPARE(field->property("text").toString(), QString());
    }

    // Enter in the middle of typing stores nothing; the button stores what the field holds then.
    void theDeviceNameIsSavedByItsButtonOnly()
    {
        SETTINGS_STEP(_app->start());
        SETTINGS_STEP(_app->openSettings());
        // Taken before typing, as the value that must still be there after Enter.
        const QString before = _app->state().deviceName();
        QQuickItem *field = _app->item("deviceNameField");
        SETTINGS_STEP(_app->typeInto(field, QStringLiteral("Nurs")));
        QTest::keyClick(_app->window(), Qt::Key_Return);
        QCOMPARE(field->property("text").toString(), QStringLiteral("Nurs"));
        QCOMPARE(_app->state().deviceName(), before);
        // The key may not be in the file at this point, and that counts as unchanged too, so the
        // old name is used as the default.
        QCOMPARE(_app->storedFile().getString(QStringLiteral("deviceDisplayName")).value_or(before), before);
        // The typed text takes the place of "Nurs"; the stored name below is "Nursery" and not the
        // two run together.
        SETTINGS_STEP(_app->typeInto(field, QStringLiteral("Nursery")));
        _app->click(_app->item("saveDeviceName"));
        QTRY_COMPARE(_app->storedFile().getString(QStringLiteral("deviceDisplayName")),
                     std::optional<QString>("Nursery"));
    }

    void trustedDevicesDialog()
    {
        // Stored with viewer-b first, and with a name for viewer-b alone, so both the sorting and
        // the generic title are put to use.
        _app->preferences().setStringList(QStringLiteral("trustedViewerDeviceIds"), { "viewer-b", "viewer-a" });
        _app->preferences().setString(QStringLiteral("trustedViewerDeviceNames"), QStringLiteral("{\"viewer-b\":\" Tablet \"}"));
        SETTINGS_STEP(_app->start());
        _app->resize(420, 760);
        SETTINGS_STEP(_app->openSettings());
        QQuickItem *row = _app->item("trustedDevicesRow");
        _app->scrollIntoView(row);
        QVERIFY(row->property("subtitle").toString().startsWith(QStringLiteral("2 ")));
        _app->click(row);
        QObject *trusted = nullptr;
        // The dialog does not exist until it is opened, so each try looks it up again and keeps
        // the pointer. "opened" turns true when the opening animation is over, and after that the
        // buttons are where a click expects them.
        QTRY_VERIFY((trusted = _app->popup("trustedDevicesDialog")) && trusted->property("opened").toBool());
        // Looks inside the dialog through a copy of the pointer, so it must be made after the
        // dialog was found and not be used once the dialog has closed.
        const auto in = [trusted](const char *name) { return SettingsViewHarness::inPopup(trusted, name); };
        QTRY_VERIFY(in("trustedDeviceTitle_1"));
        // The rows are ordered by id: viewer-a comes before viewer-b, although by title "Tablet"
        // would come before "Viewer device".
        QCOMPARE(in("trustedDeviceTitle_0")->property("text").toString(), QStringLiteral("Viewer device"));
        QCOMPARE(in("trustedDeviceId_0")->property("text").toString(), QStringLiteral("Viewer device: viewer-a"));
        QCOMPARE(in("trustedDeviceTitle_1")->property("text").toString(), QStringLiteral("Tablet"));
        // The window is 420 wide and the dialog 388, which leaves 32 in all beside it.
        QCOMPARE(trusted->property("width").toReal(), 388.0); // 520 wide, less where the window is narrower
        _app->shoot(QStringLiteral("dialog-trusted-devices"));
        _app->click(in("trustedDeviceRemove_0"));
        // With one device gone, the other moves up to index 0. Waiting until index 1 has
        // disappeared makes sure that the next click on row 0 meets the Tablet and not the old
        // row.
        QTRY_VERIFY(!in("trustedDeviceTitle_1"));
        QCOMPARE(in("trustedDeviceTitle_0")->property("text").toString(), QStringLiteral("Tablet"));
        _app->click(in("trustedDeviceRemove_0"));
        QTRY_VERIFY(in("noTrustedDevices")->isVisible());
        // With an empty list there is nothing left to clear, in the dialog and, checked further
        // down, on the page itself.
        QVERIFY(!in("trustedDevicesDialogClear")->isEnabled());
        _app->shoot(QStringLiteral("dialog-trusted-devices-empty"));
        _app->click(in("trustedDevicesDialogOk"));
        // The closed dialog can no longer be found, so the pointer from above is not used after
        // this.
        QTRY_VERIFY(!_app->popup("trustedDevicesDialog"));
        QVERIFY(row->property("subtitle").toString().startsWith(QStringLiteral("0 ")));
        QVERIFY(!_app->item("trustedDevicesClear")->isEnabled());
        // The default "?" makes an absent key fail the comparison; what must be stored is an empty
        // list.
        QCOMPARE(_app->storedFile().getStringList(QStringLiteral("trustedViewerDeviceIds")).value_or(QStringList { "?" }),
                 QStringList());
    }

    void childrenAddedRenamedAndRemoved()
    {
        SETTINGS_STEP(_app->start());
        _app->resize(420, 760);
        SETTINGS_STEP(_app->openSettings());
        _app->showTab(QStringLiteral("children"));
        QTRY_VERIFY(_app->item("childRow_0"));
        // The one remaining child cannot be removed, so its button is disabled.
        QVERIFY(!_app->item("removeChild_0")->isEnabled());

        // Typed into the dialog: blanks around the name go.
        QObject *names = _app->popup("childNameDialog");
        // Unlike the other dialogs here, this one exists before it is opened and stays after it
        // closes. One pointer therefore serves the whole test, and closing is checked through
        // "visible".
        QVERIFY(names);
        _app->click(_app->item("addChildButton"));
        // Keys are sent to the window and go to whatever has the focus, so typing has to wait
        // until the name field has it.
        QTRY_VERIFY(SettingsViewHarness::inPopup(names, "babyNameField") && SettingsViewHarness::inPopup(names, "babyNameField")->hasActiveFocus());
        for (const char key : { ' ', 'M', 'i', 'a', ' ' })
            QTest::keyClick(_app->window(), key);
        _app->shoot(QStringLiteral("dialog-child-name"));
        _app->click(SettingsViewHarness::inPopup(names, "nameSave"));
        QTRY_COMPARE(_app->state().children().size(), 2);
        QCOMPARE(_app->state().currentChild().name(), QStringLiteral("Mia"));
        QTRY_COMPARE(_app->item("childRow_1")->property("title").toString(), QStringLiteral("Mia"));
        QVERIFY(_app->item("childRow_1")->property("highlighted").toBool());
        // The closing dialog has to be gone before the next click, or it would take that click
        // itself.
        QTRY_VERIFY(!names->property("visible").toBool());

        // A blank rename is "Baby"; Enter saves too.
        _app->click(_app->item("editChild_1"));
        QTRY_VERIFY(SettingsViewHarness::inPopup(names, "babyNameField")->hasActiveFocus());
        // The same field that was used for adding now has to hold the name of the child being
        // edited, not an empty text or one left from before.
        QCOMPARE(SettingsViewHarness::inPopup(names, "babyNameField")->property("text").toString(), QStringLiteral("Mia"));
        // Set directly, since the field already holds "Mia" and typing would add to it. Enter is
        // then sent as a real key, because saving by Enter is what is tried.
        SettingsViewHarness::inPopup(names, "babyNameField")->setProperty("text", QStringLiteral("   "));
        QTest::keyClick(_app->window(), Qt::Key_Return);
        QTRY_COMPARE(_app->state().currentChild().name(), QStringLiteral("Baby"));
        QTRY_VERIFY(!names->property("visible").toBool());

        // Cancel changes nothing.
        _app->click(_app->item("editChild_1"));
        QTRY_VERIFY(names->property("opened").toBool());
        // A different name is put in before cancelling; with the old one, a cancel that saved
        // would go unnoticed.
        SettingsViewHarness::inPopup(names, "babyNameField")->setProperty("text", QStringLiteral("Zed"));
        _app->click(SettingsViewHarness::inPopup(names, "nameCancel"));
        QTRY_VERIFY(!names->property("visible").toBool());
        QCOMPARE(_app->state().currentChild().name(), QStringLiteral("Baby"));
        _app->shoot(QStringLiteral("tab-children-two"));

        // The new child has the first one's settings; giving it its own, then removing it while current, brings
        // back the first one's values on every per-child control.
        _app->showTab(QStringLiteral("general"));
        // The new child is current, so this turns audio off for it alone, and the first child
        // keeps it on. That difference is what shows, after the removal, whose settings the page
        // displays.
        _app->click(_app->scrolledTo("backgroundAudioSwitch"));
        QTRY_VERIFY(!_app->state().monitorSettings().backgroundAudio());
        _app->showTab(QStringLiteral("children"));
        _app->click(_app->item("removeChild_1"));
        QTRY_COMPARE(_app->state().children().size(), 1);
        // The state has already lost the child at this point; the row may follow a moment later,
        // so it is awaited on its own.
        QTRY_VERIFY(!_app->item("childRow_1"));
        _app->showTab(QStringLiteral("general"));
        QTRY_VERIFY(_app->item("backgroundAudioSwitch")->property("checked").toBool());

        _app->showTab(QStringLiteral("children"));
        _app->click(_app->item("childrenHelpButton"));
        QObject *help = nullptr;
        QTRY_VERIFY((help = _app->popup("settingsInfoDialog")) && help->property("opened").toBool());
        // Compared with the looked-up text, which also shows that the one info dialog was given
        // the children's help and not that of another section.
        QCOMPARE(SettingsViewHarness::inPopup(help, "settingsInfoText")->property("text").toString(), _app->text("childProfilesHelpBody"));
        _app->shoot(QStringLiteral("dialog-children-help"));
        _app->click(SettingsViewHarness::inPopup(help, "settingsInfoOk"));
        QTRY_VERIFY(!_app->popup("settingsInfoDialog"));
    }

    void resettingFirstTimeHelp()
    {
        // Stored as already shown, so that the check near the end can tell that the reset left it
        // alone.
        _app->preferences().setBool(QStringLiteral("reviewPromptShown"), true);
        SETTINGS_STEP(_app->start());
        _app->resize(420, 760);
        SETTINGS_STEP(_app->openSettings());
        // Cancelled: nothing.
        _app->click(_app->scrolledTo("resetFirstTimeHelpRow"));
        QObject *reset = nullptr;
        // The pointer is set anew on each try. The same variable is filled again for the second
        // opening, as the first dialog is gone by then.
        QTRY_VERIFY((reset = _app->popup("resetHelpDialog")) && reset->property("opened").toBool());
        _app->shoot(QStringLiteral("dialog-reset-help"));
        _app->click(SettingsViewHarness::inPopup(reset, "resetHelpDialogCancel"));
        QTRY_VERIFY(!_app->popup("resetHelpDialog"));
        // The onboarding counts as seen when the harness starts the app, so it can be checked that
        // cancelling keeps this and confirming undoes it.
        QVERIFY(_app->state().onboardingSeen());
        QVERIFY(!_app->item("settingsSnackBar")->isVisible());

        // The same row is used again, which also shows that a cancelled dialog can be opened a
        // second time.
        _app->click(_app->scrolledTo("resetFirstTimeHelpRow"));
        QTRY_VERIFY((reset = _app->popup("resetHelpDialog")) && reset->property("opened").toBool());
        _app->click(SettingsViewHarness::inPopup(reset, "resetHelpDialogConfirm"));
        QTRY_VERIFY(_app->item("settingsSnackBar")->isVisible());
        // The text is read from the snack bar's own property, so the check does not depend on how
        // the bar is drawn.
        QCOMPARE(_app->item("settingsSnackBar")->property("message").toString(), _app->text("resetFirstTimeHelpDone"));
        QVERIFY(!_app->state().onboardingSeen());
        QCOMPARE(_app->storedFile().getBool(QStringLiteral("reviewPromptShown")), std::optional(true));
        // Going back shows the onboarding (once the dialog has gone: until then it takes the clicks).
        QTRY_VERIFY(!_app->popup("resetHelpDialog"));
        _app->click(_app->item("settingsBack"));
        QTRY_VERIFY(!_app->item("settingsScreen"));
        // The page clears the mark while it is open, but the root view shows the onboarding in
        // place of the hub after the settings have been left.
        QTRY_VERIFY(_app->item("OnboardingScreen") && _app->item("OnboardingScreen")->isVisible());
    }

    void routingRegion()
    {
        // Declared first in the test, so the service stays up until the test's last line. The
        // answer names Japan, which belongs to the East Asia region.
        GeoServiceThread geo(QByteArrayLiteral(R"({"country_code":"JP","latitude":35.6,"longitude":139.7})"));
        QVERIFY(!geo.url().isEmpty());
        const QByteArray suiteGeoService = qgetenv("VELMORA_GEO_BASE"); // the closed port every test gets
        qputenv("VELMORA_GEO_BASE", geo.url().toString().toUtf8());
        SETTINGS_STEP(_app->start());
        // The address counts while the app starts, so the old value can be put back right away.
        // The detection further down still reaches the service, and later tests find the
        // environment as it was.
        qputenv("VELMORA_GEO_BASE", suiteGeoService);
        _app->resize(420, 760);
        SETTINGS_STEP(_app->openSettings());
        _app->showTab(QStringLiteral("advanced"));
        QQuickItem *regions = _app->item("regionDropdown");
        QCOMPARE(regions->property("count").toInt(), 13);
        QCOMPARE(regions->property("currentText").toString(), QStringLiteral("Africa"));
        const QString manual = _app->text("routingRegionManual");
        // The caption must say that the region was chosen by hand before the detection, or the
        // change to the auto-detected caption would show nothing.
        QCOMPARE(_app->item("regionCaption")->property("text").toString(), manual);

        // Choosing "global" also drops the coordinates from the file, and it leaves a region that
        // differs from the one the detection will find.
        _app->choose(regions, QStringLiteral("global"));
        QTRY_COMPARE(_app->state().routingRegion(), QStringLiteral("global"));
        QVERIFY(!_app->storedFile().contains(QStringLiteral("routingLatitude")));
        QVERIFY(!_app->storedFile().contains(QStringLiteral("routingLongitude")));

        _app->click(_app->item("detectRegionButton"));
        // The caption changes when the answer is in, so it is what the test waits for; the
        // dropdown and the file are read after it.
        QTRY_COMPARE(_app->item("regionCaption")->property("text").toString(), _app->text("routingRegionAutoDetected"));
        QCOMPARE(regions->property("currentText").toString(), _app->text("regionEastAsia"));
        // A detection without an answer falls back to the locale's region. At least one request
        // must have arrived, so that the result can be put down to the service.
        QVERIFY(geo.requestCount() >= 1);
        QCOMPARE(_app->storedFile().getString(QStringLiteral("routingRegion")), std::optional<QString>("east_asia"));
    }

    void betaTestingAsksBeforeItIsTurnedOn()
    {
        SETTINGS_STEP(_app->start());
        _app->resize(420, 760);
        SETTINGS_STEP(_app->openSettings());
        _app->showTab(QStringLiteral("advanced"));
        QQuickItem *beta = _app->item("betaTestingSwitch");
        // The click asks first. The setting and the switch must both be off again after Cancel,
        // although the user has just clicked the switch.
        _app->click(beta);
        QObject *confirm = nullptr;
        QTRY_VERIFY((confirm = _app->popup("betaTestingDialog")) && confirm->property("opened").toBool());
        _app->shoot(QStringLiteral("dialog-beta-testing"));
        _app->click(SettingsViewHarness::inPopup(confirm, "betaTestingDialogCancel"));
        QTRY_VERIFY(!_app->popup("betaTestingDialog"));
        QVERIFY(!beta->property("checked").toBool());
        QVERIFY(!_app->state().betaTestingEnabled());

        _app->click(beta);
        QTRY_VERIFY((confirm = _app->popup("betaTestingDialog")) && confirm->property("opened").toBool());
        _app->click(SettingsViewHarness::inPopup(confirm, "betaTestingDialogConfirm"));
        // The switch is awaited and not the dialog: it shows on once the choice has been
        // confirmed, and by then the value must be in the file.
        QTRY_VERIFY(beta->property("checked").toBool());
        QCOMPARE(_app->storedFile().getBool(QStringLiteral("betaTestingEnabled")), std::optional(true));
        // The dialog has to be gone before the next click on the switch, which would otherwise
        // land on it.
        QTRY_VERIFY(!_app->popup("betaTestingDialog"));
        // Off needs no confirmation.
        _app->click(beta);
        QTRY_VERIFY(!_app->state().betaTestingEnabled());
        // Looked up after the setting is already off, so a dialog opened by this click would be
        // found here.
        QVERIFY(!_app->popup("betaTestingDialog"));
    }

    void helpButtonsOpenTheirText()
    {
        SETTINGS_STEP(_app->start());
        // The wide window is used here, while the help of the children tab is opened in the narrow
        // one.
        _app->resize(1280, 800);
        SETTINGS_STEP(_app->openSettings());
        _app->click(_app->item("unitsSectionHelp"));
        QObject *help = nullptr;
        QTRY_VERIFY((help = _app->popup("settingsInfoDialog")) && help->property("opened").toBool());
        // The dialog's title and text are both compared, because the same dialog serves more than
        // one section.
        QCOMPARE(help->property("title").toString(), _app->text("measurementUnits"));
        QCOMPARE(SettingsViewHarness::inPopup(help, "settingsInfoText")->property("text").toString(), _app->text("measurementUnitsHelp"));
        _app->shoot(QStringLiteral("dialog-units-help"));
        _app->click(SettingsViewHarness::inPopup(help, "settingsInfoOk"));
        QTRY_VERIFY(!_app->popup("settingsInfoDialog"));
    }

    void aFailingSecureStoreIsShown()
    {
        // Secrets in memory, which can be made to fail.
        _app = std::make_unique<SettingsViewHarness>(screenshotDir());
        // A reference into the harness just made, so it holds until _app is replaced or reset.
        MemorySecureStore &secrets = _app->memorySecrets();
        SETTINGS_STEP(_app->start());
        _app->resize(420, 760);
        SETTINGS_STEP(_app->openSettings());
        // Made to fail after the app has started and the page is open, so that the one thing to
        // fail is the save caused by the click.
        secrets.setFailing(true);
        QQuickItem *audio = _app->scrolledTo("backgroundAudioSwitch");
        _app->click(audio);
        // A failed save brings up the same snack bar that confirms a reset elsewhere; the heading
        // of the message tells them apart.
        QTRY_VERIFY(_app->item("settingsSnackBar")->isVisible());
        const QString message = _app->item("settingsSnackBar")->property("message").toString();
        // The 2 stands for the ": " after the heading, so the message has to go on with a reason.
        QVERIFY2(message.startsWith(_app->text("settingsSaveFailed") + QStringLiteral(": ")) &&
                 message.size() > _app->text("settingsSaveFailed").size() + 2, qPrintable(message));
        // The switch shows what the app state holds for this run.
        QCOMPARE(audio->property("checked").toBool(), _app->state().monitorSettings().backgroundAudio());
        _app->shoot(QStringLiteral("snack-save-failed"));
        // The store works again before cleanup() closes the app.
        secrets.setFailing(false);
    }

private:
    // Waits until the row has settled with its first tab whole inside the bar (the chevrons lie beside the bar),
    // and no chevron shown at the left.
    void expectFirstTabWhole(const QString &when)
    {
        // The checks in here return from this helper alone, not from the test that called it; the
        // callers run it through SETTINGS_STEP.
        QQuickItem *bar = _app->item("settingsTabs");
        QQuickItem *first = _app->item("settingsTab_general");
        QVERIFY(bar && first);
        // Evaluated again on every try of the wait below. It lets the page settle each time before
        // measuring, so a row that is still moving is not judged halfway.
        const auto whole = [&] {
            _app->settle();
            // Both boxes are in scene coordinates and can be compared directly, although the tab
            // lies inside scrolling content. Half a pixel is allowed for rounding: with the bar at
            // 40, a tab at 39.6 passes and one at 39.4 does not.
            const QRectF barBox = SettingsViewHarness::sceneBox(bar);
            const QRectF tabBox = SettingsViewHarness::sceneBox(first);
            return tabBox.left() >= barBox.left() - 0.5 && tabBox.right() <= barBox.right() + 0.5
                   && !_app->item("leftScrollHint")->isVisible();
        };
        // The message gives both left edges and the chevron's state, and "when" names the step,
        // since one test calls this three times.
        QTRY_VERIFY2_WITH_TIMEOUT(whole(), qPrintable(QStringLiteral("%1: the first tab at %2 in a bar from %3 (left chevron %4)")
                                               .arg(when)
                                               .arg(SettingsViewHarness::sceneBox(first).left())
                                               .arg(SettingsViewHarness::sceneBox(bar).left())
                                               .arg(_app->item("leftScrollHint")->isVisible() ? "shown" : "hidden")),
                                  kUiWaitMs);
    }

    static QString screenshotDir() { return testScreenshotDir(); }

    // Held by pointer because the app is built afresh for each test, and because the test with the
    // failing store replaces it with one that keeps its secrets in memory.
    std::unique_ptr<SettingsViewHarness> _app;
};

// Creates the GUI application that the window, the clicks and the keys need, then runs the tests
// one after another in this process.
QTEST_MAIN(TestSettingsScreenView)
#include "tst_settings_screen_view.moc"
