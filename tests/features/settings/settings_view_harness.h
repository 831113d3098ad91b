#pragma once

#include <QtTest>

#include "features/settings/settings_screen_state.h"
#include "platform/keychain_secure_store.h"
#include "support/app_window_harness.h"

/**
 * The whole app (AppWindowHarness) over a fresh home, past the onboarding and the coach, with the settings page
 * opened from the home hub as a user opens it; and what a test of the page does there: show a tab, choose in a
 * dropdown, scroll a control into view and click it, type into a field. Secrets go to memory, or, given a keyring
 * service name, to the real keyring under that name. The steps that check something end the test with a failure
 * that QTest reports; callers test QTest::currentTestFailed after them (or use SETTINGS_STEP).
 */
class SettingsViewHarness : public AppWindowHarness
{
public:
    explicit SettingsViewHarness(QString screenshotDir, QString keyringService = QString())
        : AppWindowHarness(std::move(screenshotDir), secretsFor(std::move(keyringService)))
    {
        reset();
        PreferenceStore &prefs = this->prefs();
        prefs.setBool(QStringLiteral("onboardingSeen"), true);
        prefs.setBool(QStringLiteral("homeCoachSeen"), true);
        prefs.setInt(QStringLiteral("homeCoachVersionSeen"), AppState::kHomeCoachVersion);
        // A second start would otherwise ask for a review over the home.
        prefs.setBool(QStringLiteral("reviewPromptShown"), true);
        // A region chosen earlier: no detection runs when the state loads.
        prefs.setString(QStringLiteral("routingRegion"), QStringLiteral("africa"));
        prefs.setBool(QStringLiteral("routingRegionAutoDetected"), false);
    }

    /// The store the app starts over; what a test writes here before start() is what the app finds.
    PreferenceStore &preferences() { return prefs(); }
    /// The secrets in memory, when no keyring service was given (a test may make them fail).
    MemorySecureStore &memorySecrets() { return memorySecure(); }

    void openSettings()
    {
        click(item("settingsButton"));
        // The pointer leaves the home's button, whose tooltip would stay over the page.
        QTest::mouseMove(window(), QPoint(window()->width() - 2, window()->height() - 2));
        QTRY_VERIFY_WITH_TIMEOUT(item("settingsScreen") && item("settingsScreen")->isVisible(), kUiWaitMs);
        waitForNavigation();
    }
    void closeSettings()
    {
        click(item("settingsBack"));
        QTRY_VERIFY_WITH_TIMEOUT(!item("settingsScreen"), kUiWaitMs);
        waitForNavigation();
    }
    void waitForNavigation() { QTRY_COMPARE_WITH_TIMEOUT(item("navigation")->property("busy").toBool(), false, kUiWaitMs); }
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
        QTRY_VERIFY_WITH_TIMEOUT(item(page.constData()) && item(page.constData())->isVisible(), kUiWaitMs);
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
    void waitForFrame() { settle(); }
    using AppWindowHarness::click;
    /// Scrolls `target` into view and clicks its centre once the frame shows it there.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY2(target->isVisible(), qPrintable(target->objectName()));
        scrollIntoView(target);
        waitForFrame();
        if (QTest::currentTestFailed())
            return;
        clickAt(target);
    }
    /// Clicks into the field, selects what it holds and types `keys` over it, key by key.
    void typeInto(QQuickItem *field, const QString &keys)
    {
        click(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), kUiWaitMs);
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        if (keys.isEmpty())
            QTest::keyClick(window(), Qt::Key_Delete);
        type(keys);
    }

private:
    static SecretsFactory secretsFor(QString keyringService)
    {
        if (keyringService.isEmpty())
            return &AppWindowHarness::memorySecrets;
        return [service = std::move(keyringService)] { return std::make_unique<KeychainSecureStore>(service); };
    }
};

// A step of the harness that failed ends the test there.
#define SETTINGS_STEP(call)                                                                                            \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)
