// The settings page in the whole root view on a real X display (xvfb), opened from the home hub as a user opens
// it, over a real preference file and the real keyring: per-child settings across children and reopening, the
// language, device name, trusted devices, children, reset, routing region and beta testing, and a failing secure
// store. Screenshots of every tab and dialog go to <build>/screenshots/settings for a person to look at.
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "core/app_state.h"
#include "features/settings/settings_screen_state.h"
#include "features/startup/app_bootstrap.h"
#include "features/startup/app_shell.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/loopback_http_server.h"
#include "support/temp_app_folders.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

// A step of the test's own that failed ends the test there.
#define STEP(call) \
    do { \
        call; \
        if (QTest::currentTestFailed()) \
            return; \
    } while (false)

namespace {

QQuickItem *find(QQuickItem *from, QLatin1String name)
{
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return nullptr;
}

std::optional<bool> storedBackgroundAudio(const PreferenceStore &file, const QString &childId)
{
    for (const QString &text : file.getStringList(QStringLiteral("children")).value_or(QStringList())) {
        const Json child = Json::parse(text.toStdString());
        if (QString::fromStdString(child.value("id", std::string())) == childId && child.contains("settings"))
            return child["settings"].value("backgroundAudio", true);
    }
    return std::nullopt;
}

} // namespace

class TestSettingsScreenView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QDir().mkpath(screenshotDir());
        // As main() styles the app.
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    void init()
    {
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(preferencesPath()));
        _prefs->setBool(QStringLiteral("onboardingSeen"), true);
        _prefs->setBool(QStringLiteral("homeCoachSeen"), true);
        _prefs->setInt(QStringLiteral("homeCoachVersionSeen"), AppState::kHomeCoachVersion);
        // A region chosen earlier: no detection runs when the state loads.
        _prefs->setString(QStringLiteral("routingRegion"), QStringLiteral("africa"));
        _prefs->setBool(QStringLiteral("routingRegionAutoDetected"), false);
        _keyring = std::make_unique<KeychainSecureStore>(
            QStringLiteral("VelmoraSettingsViewTest-%1").arg(QCoreApplication::applicationPid()));
        _secure = _keyring.get();
    }
    void cleanup()
    {
        _engine.reset();
        _shell.reset();
        _state.reset();
        _prefs.reset();
        _keyring.reset();
        _folders.reset();
    }

    void everyTabAtTwoSizes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("420x760") << 420 << 760;
        QTest::newRow("1280x800") << 1280 << 800;
    }
    void everyTabAtTwoSizes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        STEP(start());
        resize(width, height);
        STEP(openSettings());
        QCOMPARE(item("settingsTitle")->property("text").toString(), QStringLiteral("Settings"));
        const QStringList keys = SettingsScreenState::tabKeys();
        QCOMPARE(item("settingsTabs")->property("count").toInt(), keys.size());
        QVERIFY(item("settingsPage_general")->isVisible());
        // At the narrow width the tabs overflow, and the hint shows more to the right.
        QTRY_COMPARE(item("rightScrollHint")->isVisible(), width < 800);
        for (int i = 0; i < keys.size(); ++i) {
            showTab(keys.at(i));
            const QByteArray page = "settingsPage_" + keys.at(i).toLatin1();
            QTRY_VERIFY(item(page.constData())->isVisible());
            shoot(QStringLiteral("tab-%1-%2-%3x%4").arg(i).arg(keys.at(i)).arg(width).arg(height));
        }
        if (width < 800)
            QTRY_VERIFY(item("leftScrollHint")->isVisible());
    }

    // Tried as a new user would: the switch belongs to the child that is current, and stays after reopening.
    void backgroundAudioIsPerChild()
    {
        STEP(start());
        resize(420, 760);
        _state->addChild(QStringLiteral("Bo"));
        const QString a = _state->children().at(0).id();
        const QString b = _state->children().at(1).id();
        _state->selectChild(a);
        STEP(openSettings());
        QQuickItem *audio = item("backgroundAudioSwitch");
        scrollIntoView(audio);
        QVERIFY(audio->property("checked").toBool());
        click(audio);
        QTRY_VERIFY(!audio->property("checked").toBool());
        QCOMPARE(storedBackgroundAudio(storedFile(), a), std::optional(false));

        showTab(QStringLiteral("children"));
        QTRY_VERIFY(item("childRow_1"));
        click(item("childRow_1"));
        QTRY_COMPARE(_state->currentChildId(), b);
        showTab(QStringLiteral("general"));
        QTRY_VERIFY(item("backgroundAudioSwitch")->property("checked").toBool());
        QCOMPARE(storedBackgroundAudio(storedFile(), a), std::optional(false));

        STEP(closeSettings());
        STEP(openSettings());
        QVERIFY(item("backgroundAudioSwitch")->property("checked").toBool()); // Bo's
        showTab(QStringLiteral("children"));
        click(item("childRow_0"));
        QTRY_COMPARE(_state->currentChildId(), a);
        showTab(QStringLiteral("general"));
        QTRY_VERIFY(!item("backgroundAudioSwitch")->property("checked").toBool());
    }

    void theWholeAppInGermanAndBack()
    {
        STEP(start());
        resize(420, 760);
        STEP(openSettings());
        QQuickItem *language = item("languageDropdown");
        QCOMPARE(language->property("count").toInt(), 72);
        QCOMPARE(language->property("currentText").toString(), QStringLiteral("System language"));
        choose(language, QStringLiteral("de"));
        QTRY_COMPARE(item("settingsTitle")->property("text").toString(), QStringLiteral("Einstellungen"));
        QCOMPARE(storedFile().getString(QStringLiteral("languageCode")), std::optional<QString>("de"));
        QCOMPARE(item("languageDropdown")->property("currentText").toString(), QStringLiteral("Deutsch"));
        shoot(QStringLiteral("language-de-general"));
        STEP(closeSettings());
        shoot(QStringLiteral("language-de-home"));
        STEP(openSettings());
        choose(item("languageDropdown"), QStringLiteral("system"));
        QTRY_COMPARE(item("settingsTitle")->property("text").toString(), QStringLiteral("Settings"));
        QVERIFY(!storedFile().contains(QStringLiteral("languageCode")));
    }

    void aBlankDeviceNameStoresTheGenericName()
    {
        STEP(start());
        STEP(openSettings());
        QQuickItem *field = item("deviceNameField");
        QCOMPARE(field->property("text").toString(), _state->deviceName());
        field->setProperty("text", QString());
        click(item("saveDeviceName"));
        QTRY_COMPARE(storedFile().getString(QStringLiteral("deviceDisplayName")),
                     std::optional<QString>("Velmora device"));
        QCOMPARE(field->property("text").toString(), QString());
    }

    void trustedDevicesDialog()
    {
        _prefs->setStringList(QStringLiteral("trustedViewerDeviceIds"), { "viewer-b", "viewer-a" });
        _prefs->setString(QStringLiteral("trustedViewerDeviceNames"), QStringLiteral("{\"viewer-b\":\" Tablet \"}"));
        STEP(start());
        resize(420, 760);
        STEP(openSettings());
        QQuickItem *row = item("trustedDevicesRow");
        scrollIntoView(row);
        QVERIFY(row->property("subtitle").toString().startsWith(QStringLiteral("2 ")));
        click(row);
        QObject *trusted = nullptr;
        QTRY_VERIFY((trusted = dialog("trustedDevicesDialog")) && trusted->property("opened").toBool());
        const auto in = [trusted](const char *name) { return inDialog(trusted, name); };
        QTRY_VERIFY(in("trustedDeviceTitle_1"));
        QCOMPARE(in("trustedDeviceTitle_0")->property("text").toString(), QStringLiteral("Viewer device"));
        QCOMPARE(in("trustedDeviceId_0")->property("text").toString(), QStringLiteral("Viewer device: viewer-a"));
        QCOMPARE(in("trustedDeviceTitle_1")->property("text").toString(), QStringLiteral("Tablet"));
        QCOMPARE(trusted->property("width").toReal(), 388.0); // 520 wide, less where the window is narrower
        shoot(QStringLiteral("dialog-trusted-devices"));
        click(in("trustedDeviceRemove_0"));
        QTRY_VERIFY(!in("trustedDeviceTitle_1"));
        QCOMPARE(in("trustedDeviceTitle_0")->property("text").toString(), QStringLiteral("Tablet"));
        click(in("trustedDeviceRemove_0"));
        QTRY_VERIFY(in("noTrustedDevices")->isVisible());
        QVERIFY(!in("trustedDevicesDialogClear")->isEnabled());
        shoot(QStringLiteral("dialog-trusted-devices-empty"));
        click(in("trustedDevicesDialogOk"));
        QTRY_VERIFY(!dialog("trustedDevicesDialog"));
        QVERIFY(row->property("subtitle").toString().startsWith(QStringLiteral("0 ")));
        QVERIFY(!item("trustedDevicesClear")->isEnabled());
        QCOMPARE(storedFile().getStringList(QStringLiteral("trustedViewerDeviceIds")).value_or(QStringList { "?" }),
                 QStringList());
    }

    void childrenAddedRenamedAndRemoved()
    {
        STEP(start());
        resize(420, 760);
        STEP(openSettings());
        showTab(QStringLiteral("children"));
        QTRY_VERIFY(item("childRow_0"));
        QVERIFY(!item("removeChild_0")->isEnabled());

        // Typed into the dialog: blanks around the name go.
        QObject *names = dialog("childNameDialog");
        QVERIFY(names);
        click(item("addChildButton"));
        QTRY_VERIFY(inDialog(names, "babyNameField") && inDialog(names, "babyNameField")->hasActiveFocus());
        for (const char key : { ' ', 'M', 'i', 'a', ' ' })
            QTest::keyClick(_window, key);
        shoot(QStringLiteral("dialog-child-name"));
        click(inDialog(names, "nameSave"));
        QTRY_COMPARE(_state->children().size(), 2);
        QCOMPARE(_state->currentChild().name(), QStringLiteral("Mia"));
        QTRY_COMPARE(item("childRow_1")->property("title").toString(), QStringLiteral("Mia"));
        QVERIFY(item("childRow_1")->property("highlighted").toBool());
        QTRY_VERIFY(!names->property("visible").toBool());

        // A blank rename is "Baby"; Enter saves too.
        click(item("editChild_1"));
        QTRY_VERIFY(inDialog(names, "babyNameField")->hasActiveFocus());
        QCOMPARE(inDialog(names, "babyNameField")->property("text").toString(), QStringLiteral("Mia"));
        inDialog(names, "babyNameField")->setProperty("text", QStringLiteral("   "));
        QTest::keyClick(_window, Qt::Key_Return);
        QTRY_COMPARE(_state->currentChild().name(), QStringLiteral("Baby"));
        QTRY_VERIFY(!names->property("visible").toBool());

        // Cancel changes nothing.
        click(item("editChild_1"));
        QTRY_VERIFY(names->property("opened").toBool());
        inDialog(names, "babyNameField")->setProperty("text", QStringLiteral("Zed"));
        click(inDialog(names, "nameCancel"));
        QTRY_VERIFY(!names->property("visible").toBool());
        QCOMPARE(_state->currentChild().name(), QStringLiteral("Baby"));
        shoot(QStringLiteral("tab-children-two"));

        // The new child has the first one's settings; giving it its own, then removing it while current, brings
        // back the first one's values on every per-child control.
        showTab(QStringLiteral("general"));
        click(scrolledTo("backgroundAudioSwitch"));
        QTRY_VERIFY(!_state->monitorSettings().backgroundAudio());
        showTab(QStringLiteral("children"));
        click(item("removeChild_1"));
        QTRY_COMPARE(_state->children().size(), 1);
        QTRY_VERIFY(!item("childRow_1"));
        showTab(QStringLiteral("general"));
        QTRY_VERIFY(item("backgroundAudioSwitch")->property("checked").toBool());

        showTab(QStringLiteral("children"));
        click(item("childrenHelpButton"));
        QObject *help = nullptr;
        QTRY_VERIFY((help = dialog("settingsInfoDialog")) && help->property("opened").toBool());
        QCOMPARE(inDialog(help, "settingsInfoText")->property("text").toString(), text("childProfilesHelpBody"));
        shoot(QStringLiteral("dialog-children-help"));
        click(inDialog(help, "settingsInfoOk"));
        QTRY_VERIFY(!dialog("settingsInfoDialog"));
    }

    void resettingFirstTimeHelp()
    {
        _prefs->setBool(QStringLiteral("reviewPromptShown"), true);
        STEP(start());
        resize(420, 760);
        STEP(openSettings());
        // Cancelled: nothing.
        click(scrolledTo("resetFirstTimeHelpRow"));
        QObject *reset = nullptr;
        QTRY_VERIFY((reset = dialog("resetHelpDialog")) && reset->property("opened").toBool());
        shoot(QStringLiteral("dialog-reset-help"));
        click(inDialog(reset, "resetHelpDialogCancel"));
        QTRY_VERIFY(!dialog("resetHelpDialog"));
        QVERIFY(_state->onboardingSeen());
        QVERIFY(!item("settingsSnackBar")->isVisible());

        click(scrolledTo("resetFirstTimeHelpRow"));
        QTRY_VERIFY((reset = dialog("resetHelpDialog")) && reset->property("opened").toBool());
        click(inDialog(reset, "resetHelpDialogConfirm"));
        QTRY_VERIFY(item("settingsSnackBar")->isVisible());
        QCOMPARE(item("settingsSnackBar")->property("message").toString(), text("resetFirstTimeHelpDone"));
        QVERIFY(!_state->onboardingSeen());
        QCOMPARE(storedFile().getBool(QStringLiteral("reviewPromptShown")), std::optional(true));
        // Going back shows the onboarding (once the dialog has gone: until then it takes the clicks).
        QTRY_VERIFY(!dialog("resetHelpDialog"));
        click(item("settingsBack"));
        QTRY_VERIFY(!item("settingsScreen"));
        QTRY_VERIFY(item("OnboardingScreen") && item("OnboardingScreen")->isVisible());
    }

    void routingRegion()
    {
        LoopbackHttpServer geo;
        QVERIFY(geo.start());
        geo.setHandler([](const QHttpServerRequest &) {
            return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                       QByteArrayLiteral(R"({"country_code":"JP","latitude":35.6,"longitude":139.7})"));
        });
        qputenv("VELMORA_GEO_BASE", geo.httpUrl().toString().toUtf8());
        STEP(start());
        qunsetenv("VELMORA_GEO_BASE");
        resize(420, 760);
        STEP(openSettings());
        showTab(QStringLiteral("advanced"));
        QQuickItem *regions = item("regionDropdown");
        QCOMPARE(regions->property("count").toInt(), 13);
        QCOMPARE(regions->property("currentText").toString(), QStringLiteral("Africa"));
        const QString manual = text("routingRegionManual");
        QCOMPARE(item("regionCaption")->property("text").toString(), manual);

        choose(regions, QStringLiteral("global"));
        QTRY_COMPARE(_state->routingRegion(), QStringLiteral("global"));
        QVERIFY(!storedFile().contains(QStringLiteral("routingLatitude")));
        QVERIFY(!storedFile().contains(QStringLiteral("routingLongitude")));

        click(item("detectRegionButton"));
        QTRY_COMPARE(item("regionCaption")->property("text").toString(), text("routingRegionAutoDetected"));
        QCOMPARE(regions->property("currentText").toString(), text("regionEastAsia"));
        QVERIFY(geo.requests().size() >= 1);
        QCOMPARE(storedFile().getString(QStringLiteral("routingRegion")), std::optional<QString>("east_asia"));
    }

    void betaTestingAsksBeforeItIsTurnedOn()
    {
        STEP(start());
        resize(420, 760);
        STEP(openSettings());
        showTab(QStringLiteral("advanced"));
        QQuickItem *beta = item("betaTestingSwitch");
        click(beta);
        QObject *confirm = nullptr;
        QTRY_VERIFY((confirm = dialog("betaTestingDialog")) && confirm->property("opened").toBool());
        shoot(QStringLiteral("dialog-beta-testing"));
        click(inDialog(confirm, "betaTestingDialogCancel"));
        QTRY_VERIFY(!dialog("betaTestingDialog"));
        QVERIFY(!beta->property("checked").toBool());
        QVERIFY(!_state->betaTestingEnabled());

        click(beta);
        QTRY_VERIFY((confirm = dialog("betaTestingDialog")) && confirm->property("opened").toBool());
        click(inDialog(confirm, "betaTestingDialogConfirm"));
        QTRY_VERIFY(beta->property("checked").toBool());
        QCOMPARE(storedFile().getBool(QStringLiteral("betaTestingEnabled")), std::optional(true));
        QTRY_VERIFY(!dialog("betaTestingDialog"));
        // Off needs no confirmation.
        click(beta);
        QTRY_VERIFY(!_state->betaTestingEnabled());
        QVERIFY(!dialog("betaTestingDialog"));
    }

    void helpButtonsOpenTheirText()
    {
        STEP(start());
        resize(1280, 800);
        STEP(openSettings());
        click(item("unitsSectionHelp"));
        QObject *help = nullptr;
        QTRY_VERIFY((help = dialog("settingsInfoDialog")) && help->property("opened").toBool());
        QCOMPARE(help->property("title").toString(), text("measurementUnits"));
        QCOMPARE(inDialog(help, "settingsInfoText")->property("text").toString(), text("measurementUnitsHelp"));
        shoot(QStringLiteral("dialog-units-help"));
        click(inDialog(help, "settingsInfoOk"));
        QTRY_VERIFY(!dialog("settingsInfoDialog"));
    }

    void aFailingSecureStoreIsShown()
    {
        _memory.setFailing(false);
        _secure = &_memory;
        STEP(start());
        resize(420, 760);
        STEP(openSettings());
        _memory.setFailing(true);
        QQuickItem *audio = scrolledTo("backgroundAudioSwitch");
        click(audio);
        QTRY_VERIFY(item("settingsSnackBar")->isVisible());
        const QString message = item("settingsSnackBar")->property("message").toString();
        QVERIFY2(message.startsWith(text("settingsSaveFailed") + QStringLiteral(": ")) &&
                 message.size() > text("settingsSaveFailed").size() + 2, qPrintable(message));
        // The switch shows what the app state holds for this run.
        QCOMPARE(audio->property("checked").toBool(), _state->monitorSettings().backgroundAudio());
        shoot(QStringLiteral("snack-save-failed"));
        _memory.setFailing(false);
    }

private:
    static QString screenshotDir() { return QStringLiteral(VELMORA_SCREENSHOT_DIR); }
    QString preferencesPath() const { return _folders->path(QStringLiteral("config/preferences.json")); }
    PreferenceStore storedFile() const { return PreferenceStore::open(preferencesPath()); }
    QString text(const char *key) const { return _shell->texts()->t(QLatin1String(key)); }

    void start()
    {
        _state = std::make_unique<AppState>(*_prefs, *_secure);
        _shell = std::make_unique<AppShell>(*_state, QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(_shell.get());
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        _engine->load(QUrl(QStringLiteral("qrc:/Velmora/App/Main.qml")));
        QVERIFY(!_engine->rootObjects().isEmpty());
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().first());
        QVERIFY(_window);
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        bootstrapAfterFirstFrame(_window, *_state);
        QTRY_VERIFY_WITH_TIMEOUT(item("HomeScreen") && item("HomeScreen")->opacity() == 1.0
                && !item("BrandIntroScreen"),
            6000);
    }
    void resize(int width, int height)
    {
        _window->resize(width, height);
        QTRY_COMPARE(_window->contentItem()->size(), QSizeF(width, height));
    }
    void openSettings()
    {
        click(item("settingsButton"));
        // The pointer leaves the home's button, whose tooltip would stay over the page.
        QTest::mouseMove(_window, QPoint(_window->width() - 2, _window->height() - 2));
        QTRY_VERIFY(item("settingsScreen") && item("settingsScreen")->isVisible());
        QTRY_COMPARE(item("navigation")->property("busy").toBool(), false);
    }
    void closeSettings()
    {
        click(item("settingsBack"));
        QTRY_VERIFY(!item("settingsScreen"));
        QTRY_COMPARE(item("navigation")->property("busy").toBool(), false);
    }
    void showTab(const QString &key)
    {
        item("settingsTabs")->setProperty("currentIndex", SettingsScreenState::tabKeys().indexOf(key));
    }
    /// Picks the option with `value` as a user's choice in the dropdown would.
    void choose(QQuickItem *dropdown, const QString &value)
    {
        const QVariantList options = dropdown->property("options").toList();
        int index = -1;
        for (int i = 0; i < options.size(); ++i) {
            if (options.at(i).toMap().value(QStringLiteral("value")).toString() == value)
                index = i;
        }
        QVERIFY2(index >= 0, qPrintable(value));
        QVERIFY(QMetaObject::invokeMethod(dropdown, "activated", Q_ARG(int, index)));
    }
    /// The tab's scroll view is moved so that `target` is on screen.
    void scrollIntoView(QQuickItem *target)
    {
        for (QQuickItem *up = target->parentItem(); up; up = up->parentItem()) {
            if (up->inherits("QQuickFlickable")) {
                const QPointF at = target->mapToItem(up->property("contentItem").value<QQuickItem *>(), QPointF());
                const qreal room = qMax(0.0, up->property("contentHeight").toReal() - up->height());
                up->setProperty("contentY", qBound(0.0, at.y() - up->height() / 3, room));
                return;
            }
        }
    }
    QQuickItem *scrolledTo(const char *name)
    {
        QQuickItem *target = item(name);
        if (target)
            scrollIntoView(target);
        return target;
    }

    QQuickItem *item(const char *name) const { return find(_window->contentItem(), QLatin1String(name)); }
    /// A dialog of the settings page (a popup: not an item of the page).
    QObject *dialog(const char *name) const
    {
        QQuickItem *page = item("settingsScreen");
        return page ? page->findChild<QObject *>(QLatin1String(name)) : nullptr;
    }
    static QQuickItem *inDialog(QObject *popup, const char *name)
    {
        for (const char *part : { "contentItem", "footer", "header" }) {
            if (auto *from = popup->property(part).value<QQuickItem *>()) {
                if (QQuickItem *found = find(from, QLatin1String(name)))
                    return found;
            }
        }
        return nullptr;
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }
    void shoot(const QString &name)
    {
        QTest::qWait(0);
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<KeychainSecureStore> _keyring;
    MemorySecureStore _memory;
    SecureStore *_secure = nullptr;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow *_window = nullptr;
};

QTEST_MAIN(TestSettingsScreenView)
#include "tst_settings_screen_view.moc"
