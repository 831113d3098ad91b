// The event history screen on a real X display (xvfb) over three days of alerts, on an injected clock and
// Amsterdam's time: the controls reach the state, the row scrolls and jumps to its end, the day picker opens,
// pages, selects and closes. Screenshots go to <build>/screenshots/history for a person to look at.
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QDeadlineTimer>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

#include "features/monitor_history/monitor_event_history_state.h"
#include "features/startup/app_shell.h"
#include "seeded_app_state.h"
#include "support/quick_items.h"
#include "support/test_paths.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

void collect(QQuickItem *from, QLatin1String name, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found.append(child);
        collect(child, name, found);
    }
}

// A visible item showing exactly this text (the shared tooltip lives in the window's overlay).
QQuickItem *findText(QQuickItem *from, const QString &text)
{
    for (QQuickItem *child : from->childItems()) {
        if (child->isVisible() && child->property("text").toString() == text)
            return child;
        if (QQuickItem *found = findText(child, text))
            return found;
    }
    return nullptr;
}

// Shown and done fading in.
bool fullyShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() < 1)
            return false;
    }
    return item != nullptr;
}

/// Alerts on 5, 6 and 7 March 2025, the screen opened at 14:00 on the 7th.
QList<MonitorEventHistoryEntry> threeDays()
{
    QList<MonitorEventHistoryEntry> entries;
    const int minutes[] = { 5, 47, 80, 130, 200, 260, 330, 400, 470, 520, 610, 700, 770, 790, 820 };
    for (int day = 5; day <= 7; ++day) {
        int i = 0;
        for (int minute : minutes) {
            if (day == 7 && minute > 12 * 60)
                break;
            const QDateTime at = localTime(2025, 3, day, minute / 60, minute % 60, 17 * i % 60);
            entries.append(historyEntry(at, i % 3 == 1 ? "motion" : "sound", 0.4 + 0.04 * i, 0.35));
            ++i;
        }
    }
    return entries;
}

} // namespace

class TestMonitorEventHistoryView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Amsterdam"));
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QDir().mkpath(screenshotDir());
    }

    void init()
    {
        _seeded = std::make_unique<SeededAppState>(threeDays());
        _shell = std::make_unique<AppShell>(*_seeded->state, QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(_shell.get());
    }

    void cleanup()
    {
        _root.reset();
        _engine.reset();
        _shell.reset();
        _seeded.reset();
    }

    void bothSizesWithPickerAndTooltip_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 420;
    }
    /// The header counts every day, the timeline and the list show today; choosing 24 hours refills the chart;
    /// hovering a bucket shows its tooltip; the picker shows the month with its dots.
    void bothSizesWithPickerAndTooltip()
    {
        QFETCH(int, width);
        QVERIFY(open(width, 800));
        QCOMPARE(item("historyTitle")->property("text").toString(), QStringLiteral("Event history"));
        QCOMPARE(item("historyTotals")->property("text").toString(), QStringLiteral("Sound: 28  |  Motion: 14"));
        QCOMPARE(item("selectedDay")->property("text").toString(), QStringLiteral("Mar 7, 2025"));
        QCOMPARE(item("timelineDay")->property("text").toString(), QStringLiteral("Mar 7"));
        QCOMPARE(items("eventTile").size(), 12);

        click("period24");
        QCOMPARE(_history->period(), 24);
        QTRY_COMPARE(items("bucketStart").size(), _history->timeline()->buckets().size());
        QCOMPARE(item("timelineBucketLabel")->property("text").toString(), _history->timeline()->bucketLabel());
        shoot(QStringLiteral("history_%1").arg(width));

        // The last bucket's tooltip.
        QList<QQuickItem *> columns = items("bucketStart");
        QQuickItem *last = columns.last()->parentItem();
        const QString tooltip = last->property("modelData").toMap().value("tooltip").toString();
        QVERIFY(tooltip.contains(QStringLiteral("Sound: ")));
        // Hovered until the tooltip shows: on a loaded machine the first move can land while the columns are
        // still being laid out, and a pointer that stays put sends no further hover.
        const QPoint over = last->mapToScene(QPointF(last->width() / 2, 60)).toPoint();
        QDeadlineTimer deadline(kTestWaitBackstopMs);
        for (int step = 0; !fullyShown(findText(_window->contentItem(), tooltip)) && !deadline.hasExpired(); ++step) {
            QTest::mouseMove(_window, over + QPoint(step % 2, 0));
            QTest::qWait(100);
        }
        QVERIFY(fullyShown(findText(_window->contentItem(), tooltip)));
        shoot(QStringLiteral("history_%1_tooltip").arg(width));

        click("dayChip");
        QTRY_VERIFY(popupOpen()); // done opening
        QCOMPARE(item("visibleMonth")->property("text").toString(), QStringLiteral("March 2025"));
        QVERIFY(item("day31"));
        shoot(QStringLiteral("history_%1_day_picker").arg(width));
    }

    /// Escape and a click outside close the picker without choosing; the month paged to stays for the next
    /// opening; a day cell selects its day and closes the sheet.
    void dayPickerPagesSelectsAndCloses()
    {
        QVERIFY(open(420, 800));
        click("dayChip");
        QTRY_VERIFY(popupOpen());
        QTRY_VERIFY(item("previousMonth"));
        click("previousMonth");
        QCOMPARE(item("visibleMonth")->property("text").toString(), QStringLiteral("February 2025"));
        QTest::keyClick(_window, Qt::Key_Escape);
        QTRY_VERIFY(popupClosed());
        QCOMPARE(_history->selectedDay(), QDate(2025, 3, 7));

        click("dayChip");
        QTRY_VERIFY(popupOpen());
        QTRY_VERIFY(item("visibleMonth"));
        QCOMPARE(item("visibleMonth")->property("text").toString(), QStringLiteral("February 2025"));
        QTest::mouseClick(_window, Qt::LeftButton, {}, QPoint(200, 20)); // the dimmed page above the sheet
        QTRY_VERIFY(popupClosed());

        click("dayChip");
        QTRY_VERIFY(popupOpen());
        click("nextMonth");
        QTRY_VERIFY(item("day6"));
        click("day6");
        QTRY_VERIFY(popupClosed());
        QCOMPARE(_history->selectedDay(), QDate(2025, 3, 6));
        QCOMPARE(item("selectedDay")->property("text").toString(), QStringLiteral("Mar 6, 2025"));
        QCOMPARE(items("eventTile").size(), 15);

        // A future day: nothing listed, the chart's empty text.
        click("dayChip");
        QTRY_VERIFY(popupOpen());
        QTRY_VERIFY(item("day28"));
        click("day28");
        QTRY_VERIFY(popupClosed());
        QTRY_VERIFY(item("dayEmpty"));
        QVERIFY(item("timelineEmpty"));
        QVERIFY(!item("timelineRow"));
    }

    /// On a narrow chart the row is wider than its panel: it starts at its end, follows a drag and the wheel,
    /// and jumps back to its end when the screen rebuilds (here for another day).
    void narrowRowScrollsAndJumpsToItsEnd()
    {
        QVERIFY(open(240, 800));
        _history->selectDay(6); // a whole past day: six buckets of four hours, 204 px in a 180 px panel
        click("period24");
        QQuickItem *row = item("timelineRow");
        QVERIFY(row);
        const auto atEnd = [row] {
            const double end = row->property("contentWidth").toDouble() - row->width();
            return end > 0 && qFuzzyCompare(row->property("contentX").toDouble(), end);
        };
        QTRY_VERIFY(atEnd());

        const QPoint centre = row->mapToScene(QPointF(row->width() / 2, 50)).toPoint();
        QTest::mousePress(_window, Qt::LeftButton, {}, centre);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(_window, centre + QPoint(6 * step, 0), 10);
        QTest::mouseRelease(_window, Qt::LeftButton, {}, centre + QPoint(60, 0), 10);
        QTRY_VERIFY(row->property("contentX").toDouble() < 1);

        QWheelEvent wheel(QPointF(centre), QPointF(_window->mapToGlobal(centre)), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(_window, &wheel);
        QTRY_VERIFY(row->property("contentX").toDouble() > 1);

        QTest::mouseMove(_window, centre + QPoint(0, -200));
        QTest::mousePress(_window, Qt::LeftButton, {}, centre);
        QTest::mouseMove(_window, centre + QPoint(40, 0), 10);
        QTest::mouseMove(_window, centre + QPoint(80, 0), 10);
        QTest::mouseRelease(_window, Qt::LeftButton, {}, centre + QPoint(80, 0), 10);
        QTRY_VERIFY(!atEnd());
        _history->selectDay(5);
        QTRY_VERIFY(atEnd());
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    bool open(int width, int height)
    {
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                          "ApplicationWindow { visible: true\n"
                          "  MonitorEventHistoryScreen { anchors.fill: parent; streamId: 's1'; role: 'camera'\n"
                          "    title: AppShell.texts.t('eventHistory', AppShell.texts.language) } }",
            QUrl());
        QObject *made = component.createWithInitialProperties({ { "width", width }, { "height", height } });
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        _root.reset(made);
        _window = qobject_cast<QQuickWindow *>(made);
        _history = made->findChild<MonitorEventHistoryState *>(QStringLiteral("historyState"));
        if (!_window || !_history)
            return false;
        _history->timeline()->setUse24HourClock(true);
        const Timestamp now = localStamp(localTime(2025, 3, 7, 14, 0));
        _history->setClock([now] { return now; });
        return QTest::qWaitForWindowExposed(_window);
    }

    QQuickItem *item(const char *name) const { return findVisibleItem(_window->contentItem(), QLatin1String(name)); }
    QList<QQuickItem *> items(const char *name) const
    {
        QList<QQuickItem *> found;
        collect(_window->contentItem(), QLatin1String(name), found);
        return found;
    }
    /// Done opening.
    bool popupOpen() const
    {
        QObject *picker = _root->findChild<QObject *>(QStringLiteral("dayPicker"));
        return picker && picker->property("opened").toBool();
    }
    /// Done closing: gone from the screen with its dimmer.
    bool popupClosed() const
    {
        QObject *picker = _root->findChild<QObject *>(QStringLiteral("dayPicker"));
        return picker && !picker->property("visible").toBool();
    }

    void click(const char *name)
    {
        // Cells a month change has just made are placed by their grid at its next polish (and the month's old
        // cells deleted): look for the target after it.
        QVERIFY(QQuickTest::qWaitForPolish(_window));
        QQuickItem *target = nullptr;
        QTRY_VERIFY2((target = item(name)), name);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }

    void shoot(const QString &name)
    {
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    std::unique_ptr<SeededAppState> _seeded;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::unique_ptr<QObject> _root;
    QQuickWindow *_window = nullptr;
    MonitorEventHistoryState *_history = nullptr;
};

QTEST_MAIN(TestMonitorEventHistoryView)
#include "tst_monitor_event_history_view.moc"
