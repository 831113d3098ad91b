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
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"

// The whole root view on a real display over a real preference file and the real keyring, restartable over both
// (secrets must come back after a restart), with the steps a user takes to reach the settings page and the lookups
// a view test needs. Steps that check something end the calling test on failure only through
// QTest::currentTestFailed(): call them inside STEP(...).
#define STEP(call) \
    do { \
        call; \
        if (QTest::currentTestFailed()) \
            return; \
    } while (false)

class SettingsKeyringViewHarness
{
public:
    explicit SettingsKeyringViewHarness(const QString &keyringService) : _keyringService(keyringService)
    {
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
    ~SettingsKeyringViewHarness() { stop(); }

    AppState &state() const { return *_state; }
    QQuickWindow *window() const { return _window; }
    QString preferencesPath() const { return _folders.path(QStringLiteral("config/preferences.json")); }
    PreferenceStore storedFile() const { return PreferenceStore::open(preferencesPath()); }
    QString text(const char *key) const { return _shell->texts()->t(QLatin1String(key)); }

    /// The app as it starts: the state loaded from the file and the keyring, the home hub shown.
    void start()
    {
        _keyring = std::make_unique<KeychainSecureStore>(_keyringService);
        _state = std::make_unique<AppState>(*_prefs, *_keyring);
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
    /// The app ended; start() again is the next run, over the same file and keyring.
    void stop()
    {
        _engine.reset();
        _shell.reset();
        _state.reset();
        _keyring.reset();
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
    void waitForNavigation() { QTRY_COMPARE(item("navigation")->property("busy").toBool(), false); }
    void showTab(const QString &key)
    {
        item("settingsTabs")->setProperty("currentIndex", SettingsScreenState::tabKeys().indexOf(key));
        const QByteArray page = "settingsPage_" + key.toLatin1();
        QTRY_VERIFY(item(page.constData()) && item(page.constData())->isVisible());
    }

    QQuickItem *item(const char *name) const { return find(_window->contentItem(), QLatin1String(name)); }
    /// A popup of the settings page (not an item of the page).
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

    /// The nearest scroll view around `target` is moved so that `target` is on screen.
    static void scrollIntoView(QQuickItem *target)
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
    void click(QQuickItem *target) const
    {
        QVERIFY(target);
        QVERIFY2(target->isVisible(), qPrintable(target->objectName()));
        scrollIntoView(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }
    /// Clicks into the field, selects what it holds and types `keys` over it, key by key.
    void typeInto(QQuickItem *field, const QString &keys) const
    {
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(_window, Qt::Key_A, Qt::ControlModifier);
        if (keys.isEmpty())
            QTest::keyClick(_window, Qt::Key_Delete);
        for (const QChar key : keys)
            QTest::keyClick(_window, key.toLatin1());
    }
    void shoot(const QString &folder, const QString &name) const
    {
        QTest::qWait(0);
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QDir().mkpath(folder);
        QVERIFY(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

private:
    TempAppFolders _folders;
    QString _keyringService;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<KeychainSecureStore> _keyring;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow *_window = nullptr;
};
