#pragma once

#include <memory>

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "core/app_state.h"
#include "features/settings/settings_screen_state.h"
#include "features/startup/app_bootstrap.h"
#include "features/startup/app_shell.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"
#include "support/window_frames.h"

/**
 * The whole root view on a real X display over a fresh home and a real preference file, past the onboarding and
 * the coach, with the settings page opened from the home hub as a user opens it; and what a test of the page does
 * there: find an item by objectName, click it, type into a field, show a tab, choose in a dropdown, scroll, take a
 * screenshot. Secrets go to memory, or, given a keyring service name, to the real keyring under that name. The app
 * can be stopped and started again over the same file and secrets (what must come back after a restart). The steps
 * that check something end the test with a failure that QTest reports; callers test QTest::currentTestFailed after
 * them (or use SETTINGS_STEP).
 */
class SettingsViewHarness
{
public:
    explicit SettingsViewHarness(QString screenshotDir, QString keyringService = QString())
        : _screenshotDir(std::move(screenshotDir))
        , _keyringService(std::move(keyringService))
    {
        QDir().mkpath(_screenshotDir);
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(preferencesPath()));
        _prefs->setBool(QStringLiteral("onboardingSeen"), true);
        _prefs->setBool(QStringLiteral("homeCoachSeen"), true);
        _prefs->setInt(QStringLiteral("homeCoachVersionSeen"), AppState::kHomeCoachVersion);
        // A second start would otherwise ask for a review over the home.
        _prefs->setBool(QStringLiteral("reviewPromptShown"), true);
        // A region chosen earlier: no detection runs when the state loads.
        _prefs->setString(QStringLiteral("routingRegion"), QStringLiteral("africa"));
        _prefs->setBool(QStringLiteral("routingRegionAutoDetected"), false);
    }
    ~SettingsViewHarness() { stop(); }

    TempAppFolders &folders() { return *_folders; }
    /// The store the app starts over; what a test writes here before start() is what the app finds.
    PreferenceStore &preferences() { return *_prefs; }
    /// The secrets in memory, when no keyring service was given (a test may make them fail).
    MemorySecureStore &memorySecrets()
    {
        Q_ASSERT(_keyringService.isEmpty());
        if (!_secrets)
            _secrets = std::make_unique<MemorySecureStore>();
        return static_cast<MemorySecureStore &>(*_secrets);
    }
    AppState &state() { return *_state; }
    QQuickWindow *window() const { return _window; }
    QString preferencesPath() const { return _folders->path(QStringLiteral("config/preferences.json")); }
    PreferenceStore storedFile() const { return PreferenceStore::open(preferencesPath()); }
    QString text(const char *key) const { return _shell->texts()->t(QLatin1String(key)); }

    /// The app as it starts: the state loaded from the file and the secrets, the home hub shown.
    void start()
    {
        if (!_keyringService.isEmpty())
            _secrets = std::make_unique<KeychainSecureStore>(_keyringService);
        else
            memorySecrets();
        _state = std::make_unique<AppState>(*_prefs, *_secrets);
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
        QTRY_VERIFY_WITH_TIMEOUT(
            item("HomeScreen") && item("HomeScreen")->opacity() == 1.0 && !item("BrandIntroScreen"), 6000);
    }
    /// The app ended; start() again is the next run, over the same file and secrets.
    void stop()
    {
        _engine.reset();
        _shell.reset();
        _state.reset();
        if (!_keyringService.isEmpty())
            _secrets.reset();
        _window = nullptr;
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(preferencesPath()));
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
        waitForNavigation();
    }
    void closeSettings()
    {
        click(item("settingsBack"));
        QTRY_VERIFY(!item("settingsScreen"));
        waitForNavigation();
    }
    void waitForNavigation() { QTRY_COMPARE(item("navigation")->property("busy").toBool(), false); }
    /// The open page's state.
    SettingsScreenState *screenState() const
    {
        QQuickItem *page = item("settingsScreen");
        return page ? page->property("screenState").value<SettingsScreenState *>() : nullptr;
    }
    void showTab(const QString &key)
    {
        item("settingsTabs")->setProperty("currentIndex", SettingsScreenState::tabKeys().indexOf(key));
        const QByteArray page = "settingsPage_" + key.toLatin1();
        QTRY_VERIFY(item(page.constData()) && item(page.constData())->isVisible());
    }
    /// Picks the option with `value` as a user's choice in the dropdown would.
    void choose(QQuickItem *dropdown, const QString &value)
    {
        QVERIFY(dropdown);
        const QVariantList options = dropdown->property("options").toList();
        int index = -1;
        for (int i = 0; i < options.size(); ++i) {
            if (options.at(i).toMap().value(QStringLiteral("value")).toString() == value)
                index = i;
        }
        QVERIFY2(index >= 0, qPrintable(value));
        QVERIFY(QMetaObject::invokeMethod(dropdown, "activated", Q_ARG(int, index)));
    }
    /// The nearest vertical scroll view around `target` is moved so that `target` is on screen.
    static void scrollIntoView(QQuickItem *target)
    {
        for (QQuickItem *up = target->parentItem(); up; up = up->parentItem()) {
            if (up->inherits("QQuickFlickable") && up->property("flickableDirection").toInt() != 1) {
                const QPointF at = target->mapToItem(up->property("contentItem").value<QQuickItem *>(), QPointF());
                const qreal room = qMax(0.0, up->property("contentHeight").toReal() - up->height());
                up->setProperty("contentY", qBound(0.0, at.y() - up->height() / 3, room));
                return;
            }
        }
    }
    QQuickItem *scrolledTo(const char *name) const
    {
        QQuickItem *target = item(name);
        if (target)
            scrollIntoView(target);
        return target;
    }
    QQuickItem *item(const char *name) const { return find(_window->contentItem(), QLatin1String(name)); }
    /// A dialog, popup or picker of the settings page (not an item of the page).
    QObject *popup(const char *name) const
    {
        QQuickItem *page = item("settingsScreen");
        return page ? page->findChild<QObject *>(QLatin1String(name)) : nullptr;
    }
    static QQuickItem *inPopup(QObject *popup, const char *name)
    {
        for (const char *part : { "contentItem", "footer", "header" }) {
            if (auto *from = popup->property(part).value<QQuickItem *>()) {
                if (QQuickItem *found = find(from, QLatin1String(name)))
                    return found;
            }
        }
        return nullptr;
    }
    /// Draws a frame: items made since the last one are laid out (a Column places new delegates when it is
    /// polished, just before a frame), so their positions are where a user would see them.
    void waitForFrame()
    {
        QVERIFY(renderFrameNow(_window));
    }
    /// Scrolls `target` into view and clicks its centre once the frame shows it there.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY2(target->isVisible(), qPrintable(target->objectName()));
        scrollIntoView(target);
        waitForFrame();
        if (QTest::currentTestFailed())
            return;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }
    /// Clicks into the field, selects what it holds and types `keys` over it, key by key.
    void typeInto(QQuickItem *field, const QString &keys)
    {
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(_window, Qt::Key_A, Qt::ControlModifier);
        if (keys.isEmpty())
            QTest::keyClick(_window, Qt::Key_Delete);
        for (const QChar key : keys)
            QTest::keyClick(_window, key.toLatin1());
    }
    void shoot(const QString &name)
    {
        QTest::qWait(0);
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(_screenshotDir).filePath(name + QStringLiteral(".png"))));
    }

    static QQuickItem *find(QQuickItem *from, QLatin1String name)
    {
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

private:
    QString _screenshotDir;
    QString _keyringService;
    std::unique_ptr<TempAppFolders> _folders = std::make_unique<TempAppFolders>();
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<SecureStore> _secrets;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow *_window = nullptr;
};

// A step of the harness that failed ends the test there.
#define SETTINGS_STEP(call)                                                                                            \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)
