#pragma once

// Drives the whole root view on a real X display (xvfb): a profile of its own, the app started on it (and started
// again, as the next run would), and the ways a person finds, clicks, types into and looks at its controls.
// Screenshots go to the folder the test names. The secrets go to the store the test chooses (memory unless told).
#include <functional>
#include <memory>

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "core/app_state.h"
#include "features/startup/app_bootstrap.h"
#include "features/startup/app_shell.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"
#include "support/window_frames.h"

class AppWindowHarness
{
public:
    /// Makes the secure store of a fresh profile.
    using SecretsFactory = std::function<std::unique_ptr<SecureStore>()>;
    static std::unique_ptr<SecureStore> memorySecrets() { return std::make_unique<MemorySecureStore>(); }

    explicit AppWindowHarness(QString screenshotDir, SecretsFactory makeSecrets = &AppWindowHarness::memorySecrets)
        : _screenshotDir(std::move(screenshotDir))
        , _makeSecrets(std::move(makeSecrets))
    {
        QDir().mkpath(_screenshotDir);
    }
    virtual ~AppWindowHarness() { stop(); }

    /// A fresh profile; nothing of the app is running.
    void reset()
    {
        stop();
        _prefs.reset();
        _secrets.reset();
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(preferencesPath()));
        _secrets = _makeSecrets();
    }
    /// Ends the app as quitting would; the profile stays, and prefs() is then the file as the next run reads it.
    void stop()
    {
        const bool wasRunning = _state != nullptr;
        _engine.reset();
        _shell.reset();
        _state.reset();
        _window = nullptr;
        if (wasRunning)
            _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(preferencesPath()));
    }

    TempAppFolders &folders() { return *_folders; }
    QString preferencesPath() const { return _folders->path(QStringLiteral("config/preferences.json")); }
    PreferenceStore &prefs() { return *_prefs; }
    SecureStore &secure() { return *_secrets; }
    /// The secrets in memory, when the profile keeps them there (the default).
    MemorySecureStore &memorySecure()
    {
        auto *memory = dynamic_cast<MemorySecureStore *>(_secrets.get());
        Q_ASSERT(memory);
        return *memory;
    }
    AppState &state() { return *_state; }
    /// A text of the running app's catalogue.
    QString text(const char *key) const { return _shell->texts()->t(QLatin1String(key)); }
    QQuickWindow *window() const { return _window; }
    QQmlApplicationEngine *engine() const { return _engine.get(); }
    /// What the next run would read.
    PreferenceStore storedFile() const { return PreferenceStore::open(preferencesPath()); }

    /// Starts the app on the profile, up to the root view's first frame.
    void launch()
    {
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
    }
    /// Starts the app and waits until the home is shown.
    void start()
    {
        launch();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(item("HomeScreen") && item("HomeScreen")->opacity() == 1.0 && !item("BrandIntroScreen"),
            kUiWaitMs);
    }

    void resize(int width, int height)
    {
        _window->resize(width, height);
        QTRY_COMPARE(_window->contentItem()->size(), QSizeF(width, height));
    }
    /// Draws a frame, so that layouts have placed what a click aims at.
    void settle() { QVERIFY(renderFrameNow(_window)); }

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
    static QQuickItem *findIn(QQuickItem *from, const char *name) { return find(from, QLatin1String(name)); }
    QQuickItem *item(const char *name) const { return find(_window->contentItem(), QLatin1String(name)); }
    QObject *navigation() const { return item("navigation"); }
    /// Dialogs are popups: objects of the root view, shown on its overlay.
    QObject *popup(const char *name) const { return _engine->rootObjects().first()->findChild<QObject *>(QLatin1String(name)); }
    bool shownPopup(const char *name) const
    {
        QObject *found = popup(name);
        return found && found->property("visible").toBool();
    }
    /// A control inside a popup (a popup's items are not under the window's content item).
    QQuickItem *itemIn(QObject *popup, const char *name) const
    {
        QQuickItem *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
        QQuickItem *footer = popup ? popup->property("footer").value<QQuickItem *>() : nullptr;
        QQuickItem *found = content ? find(content, QLatin1String(name)) : nullptr;
        return found ? found : (footer ? find(footer, QLatin1String(name)) : nullptr);
    }

    void click(const char *name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        clickAt(target);
    }
    void clickIn(QObject *popup, const char *name)
    {
        QQuickItem *target = itemIn(popup, name);
        QVERIFY2(target, name);
        clickAt(target);
    }
    void clickAt(QQuickItem *target)
    {
        QVERIFY(target->window() == _window);
        QTest::mouseClick(_window, Qt::LeftButton, {}, centreOf(target));
    }
    static QPoint centreOf(QQuickItem *target)
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    /// Types `text` into whatever has the keyboard focus.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(_window, c.toLatin1());
    }
    /// The item's box in the window's coordinates.
    static QRectF sceneBox(QQuickItem *target)
    {
        return target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    }

    void shoot(const QString &name)
    {
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(_screenshotDir).filePath(name + QStringLiteral(".png"))));
    }

private:
    QString _screenshotDir;
    SecretsFactory _makeSecrets;
    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<SecureStore> _secrets;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow *_window = nullptr;
};
