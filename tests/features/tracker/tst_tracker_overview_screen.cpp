// The tracker's summary, charts, chart cards and tour on a real X display (xvfb), at a fixed "now" in
// Europe/Amsterdam. Screenshots go to <build>/screenshots/trcharts/ for a person to look at.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "core/app_state.h"
#include "features/startup/app_shell.h"
#include "features/tracker/baby_tracker_screen_state.h"
#include "features/tracker/chart_card_share.h"
#include "features/tracker/metric_line_painter.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"
#include "support/window_frames.h"
#include "support/test_paths.h"

// Pulls the statically linked QML module into the test program; without it the import of
// Velmora.Features in kWindow finds nothing.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// A window with nothing but the tracker screen. openScreen() fills in %1 and %2 with the width and
// height. The light theme is fixed, so that the screenshots and the pixel check do not follow the
// theme of the system.
constexpr char kWindow[] = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Features
ApplicationWindow {
    width: %1
    height: %2
    visible: true
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    BabyTrackerScreen { anchors.fill: parent }
}
)";

// Both the screen's clock and the test entries are taken from this moment, so "today" and the last
// month do not move with the day of the run.
const QDateTime kNow(QDate(2025, 12, 14), QTime(14, 37), Qt::LocalTime);

} // namespace

// Each test prepares _state first (entries, unit mode, whether the tour was seen) and then calls
// openScreen(), which loads the QML and fixes the clock. After that it finds items by objectName,
// clicks or scrolls them, and compares properties or saves a screenshot. The tour starts by itself
// for a user who has not seen it and would lie over the page, so the tests that are not about the
// tour call markTrackerHelpSeen() before opening.
class TestTrackerOverviewScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before the first QML with Controls is loaded; later calls
        // have no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // Saving an image does not create missing folders, so the folder is made up front.
        QDir().mkpath(shotDir());
    }
    void init()
    {
        // A new folder gives empty preferences, so no test inherits the "tour seen" flag or the
        // entries of the one before.
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(_folders->path(QStringLiteral("p.json"))));
        _state = std::make_unique<AppState>(*_prefs, _secure);
        _state->load();
        // The language is fixed to US English, because the tests compare visible texts such as
        // "Last week" and "Activity".
        _shell = std::make_unique<AppShell>(*_state, QStringList { QStringLiteral("en-US") });
        // openScreen() hands no objects to the QML engine, so the instance has to be in place
        // before the QML is loaded.
        AppShell::setInstance(_shell.get());
    }
    void cleanup()
    {
        // The window goes before the shell and the state, since its QML still uses them while it
        // lives.
        closeScreen();
        _shell.reset();
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

    void tilesAndChartsOverAMonth_data()
    {
        // One width on each side of the 720 px limit, each in both unit modes.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("us");
        QTest::newRow("1280 metric") << 1280 << false;
        QTest::newRow("420 metric") << 420 << false;
        QTest::newRow("1280 us") << 1280 << true;
        QTest::newRow("420 us") << 420 << true;
    }
    void tilesAndChartsOverAMonth()
    {
        QFETCH(int, width);
        QFETCH(bool, us);
        _state->markTrackerHelpSeen();
        _state->setMeasurementUnitMode(us ? QStringLiteral("us") : QStringLiteral("metric"));
        addMonthOfEntries();
        QVERIFY(openScreen(width, 800));
        overview()->setSelectedPeriod(QStringLiteral("month"));

        QQuickItem *tiles = item("summaryTiles");
        QVERIFY(tiles);
        QCOMPARE(tiles->property("columns").toInt(), width > 720 ? 6 : 2);
        // 30 days with two feedings each make 60, and one diaper a day makes 30. A diaper that is
        // both wet and dirty still counts once.
        QTRY_COMPARE(itemIn(item("tile_feeding"), "tileCount")->property("text").toString(), QStringLiteral("60"));
        QCOMPARE(itemIn(item("tile_diaper"), "tileCount")->property("text").toString(), QStringLiteral("30"));
        // Keeps the four data rows from overwriting each other's pictures, for example
        // "tiles-us-420.png".
        const QString suffix = QStringLiteral("-%1-%2").arg(us ? "us" : "metric").arg(width);
        scrollTo(item("summaryTiles"));
        shoot(QStringLiteral("tiles") + suffix);

        // The order is that of the pager's pages: the index is passed to showPage() and, plus one,
        // goes into the file name.
        const QStringList ids { "activity", "weight", "height", "temperature", "diapers", "milk" };
        for (int page = 0; page < ids.size(); ++page) {
            showPage(page);
            shoot(QStringLiteral("chart-%1-%2").arg(page + 1).arg(ids[page]) + suffix);
            if (ids[page] != QLatin1String("temperature"))
                continue;
            // The month's temperature chart is 30 slots of at least 54 px, scrolled to its end.
            auto *line = qobject_cast<MetricLinePainter *>(item("linePainter_temperature"));
            QVERIFY(line);
            // 30 slots x 54 px = 1620 px, wider than either window, so the chart has to scroll.
            QVERIFY(line->width() >= 1620);
            QQuickItem *scroll = item("autoEndScroll_temperature");
            QVERIFY(scroll);
            // At the far end contentX is the content's width less the visible width. It is tried
            // again for a while, because the scrolling follows the layout.
            QTRY_COMPARE(scroll->property("contentX").toDouble(),
                scroll->property("contentWidth").toDouble() - scroll->width());
        }
        scrollTo(item("typeChart"));
        shoot(QStringLiteral("type-chart") + suffix);
    }

    // Six columns on a screen wider than 720 px: the screen's width, not the content column's within its margins.
    void tileColumnsFollowTheScreenWidth_data()
    {
        // 720 and 721 are the two sides of the limit. 752 and 753 are the same numbers plus 32: a
        // width taken inside margins of 16 px a side would change columns there, and the 721 and
        // 752 rows would then show two.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("720") << 720 << 2;
        QTest::newRow("721") << 721 << 6;
        QTest::newRow("752") << 752 << 6;
        QTest::newRow("753") << 753 << 6;
    }
    void tileColumnsFollowTheScreenWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        _state->markTrackerHelpSeen();
        QVERIFY(openScreen(width, 800));
        QTRY_COMPARE(item("summaryTiles")->property("columns").toInt(), columns);
    }

    // A tap on the chip opens the period menu, a choice closes it, and a tap on the chip closes an open menu.
    void thePeriodChipOpensAndClosesItsMenu()
    {
        _state->markTrackerHelpSeen();
        QVERIFY(openScreen(1280, 800));
        // A popup is a QObject but not an item, so item(), which walks the visual children, cannot
        // find it.
        QObject *menu = _window->findChild<QObject *>(QStringLiteral("periodMenu"));
        QVERIFY(menu);
        clickItem(item("periodChip"));
        // "opened" turns true only when the opening animation has ended, and "visible" turns false
        // only when the closing one has, so the next click never meets a menu in motion.
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), kUiWaitMs);
        shoot(QStringLiteral("period-menu-1280"));
        clickItem(item("period_week"));
        QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), kUiWaitMs);
        QCOMPARE(overview()->selectedPeriod(), QStringLiteral("week"));
        QTRY_COMPARE(item("periodLabel")->property("text").toString(), QStringLiteral("Last week"));

        clickItem(item("periodChip"));
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), kUiWaitMs);
        clickItem(item("periodChip"));
        QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), kUiWaitMs);
        // Closing the menu by the chip is not a choice: the week picked before stays.
        QCOMPARE(overview()->selectedPeriod(), QStringLiteral("week"));
        // Closed for good: no reopening after the tap.
        settle();
        QVERIFY(!menu->property("visible").toBool());
    }

    void anEmptyChild()
    {
        _state->markTrackerHelpSeen();
        QVERIFY(openScreen(420, 800));
        // With no entries the tiles are still there and show a zero.
        for (const char *tile : { "tile_feeding", "tile_growth", "tile_temperature" })
            QCOMPARE(itemIn(item(tile), "tileCount")->property("text").toString(), QStringLiteral("0"));
        showPage(0);
        QList<QQuickItem *> bars = rowsNamed("bar");
        // The chart keeps its 24 bars without any data, and an empty bar is 4 px high instead of
        // vanishing.
        QCOMPARE(bars.size(), 24);
        QCOMPARE(bars.first()->height(), 4.0);
        shoot(QStringLiteral("empty-child-activity-420"));
        showPage(1);
        // item() returns visible items only, so this waits until the message is really on screen.
        QTRY_VERIFY(item("noActivity"));
        shoot(QStringLiteral("empty-child-weight-420"));
    }

    // The painter draws a reading where its layout says: read the pixel at the computed dot.
    void theLineDotIsWhereTheLayoutPutsIt()
    {
        _state->markTrackerHelpSeen();
        _state->setMeasurementUnitMode(QStringLiteral("metric"));
        // A single reading ten minutes before "now", at 14:27, so it falls in the period the
        // screen opens with.
        BabyTrackerEntry::Fields reading;
        reading.type = QStringLiteral("temperature");
        reading.temperatureC = 36.8;
        reading.createdAt = Timestamp::fromDateTime(kNow.addSecs(-600));
        _state->addTrackerEntry(reading);
        QVERIFY(openScreen(1280, 800));
        showPage(3);
        auto *line = qobject_cast<MetricLinePainter *>(item("linePainter_temperature"));
        QVERIFY(line);
        const MetricLineLayout layout = line->layout();
        QCOMPARE(layout.points.size(), 1);
        // The plot runs from y = 8 to y = 110, so the middle is 8 + 102 / 2 = 59.
        QCOMPARE(layout.points.first().y(), 8 + (110.0 - 8) / 2); // the middle height
        QCOMPARE(layout.labels[0].text, QStringLiteral("38 °C"));
        settle();
        const QImage shot = _window->grabWindow();
        // The scene position is used directly as a pixel of the grabbed image, which holds at a
        // device pixel ratio of 1.
        const QPoint dot = line->mapToScene(layout.points.first()).toPoint();
        QCOMPARE(shot.pixelColor(dot).name(), QStringLiteral("#006a60"));
        // 20 px below the dot the colour must differ; otherwise a filled area would pass for a
        // dot.
        const QPoint beside = line->mapToScene(layout.points.first() + QPointF(0, 20)).toPoint();
        QVERIFY(shot.pixelColor(beside).name() != QStringLiteral("#006a60"));
        shoot(QStringLiteral("chart-temperature-one-reading-1280"));
    }

    void aChartCardSharesItsPicture()
    {
        _state->markTrackerHelpSeen();
        addMonthOfEntries();
        QVERIFY(openScreen(1280, 800));
        showPage(0);
        FileShare *share = overview()->chartShare();
        // Both spies are made before the click, so that no signal is missed.
        QSignalSpy wanted(share, &FileShare::folderWanted);
        QSignalSpy finished(share, &FileShare::finished);
        QQuickItem *button = item("shareChart_activity");
        QVERIFY(button);
        // The card is three parents above its button. This depends on the nesting in the QML; the
        // title check below shows that the right item was reached.
        QQuickItem *card = button->parentItem()->parentItem()->parentItem();
        QCOMPARE(card->property("title").toString(), QStringLiteral("Activity"));
        clickItem(button);
        QTRY_COMPARE(wanted.size(), 1);
        QCOMPARE(wanted.first().first().toString(), QStringLiteral("tavrin_activity.png"));
        QVERIFY(card->property("sharing").toBool());
        QVERIFY(!button->isEnabled());
        // While sharing, another share of the card does nothing (the button is disabled, and the call is ignored).
        auto *cardShare = card->findChild<ChartCardShare *>();
        QVERIFY(cardShare);
        // Called directly, past the disabled button, so it is the share object's own guard that
        // has to turn it down.
        cardShare->share(card, QStringLiteral("Activity"));
        QObject *dialog = item("BabyTrackerScreen")->findChild<QObject *>(QStringLiteral("chartShareFolderDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        shoot(QStringLiteral("chart-card-sharing-1280"));

        QTemporaryDir folder;
        // Stands in for the user's choice in the folder dialog. The result is there on return, so
        // the checks below do not wait.
        share->saveTo(QUrl::fromLocalFile(folder.path()));
        QCOMPARE(finished.size(), 1);
        // Still one request for a folder: the share made in between did not ask for its own.
        QCOMPARE(wanted.size(), 1);
        // The folder was given straight to the share and not through the dialog, which is
        // therefore still open.
        QMetaObject::invokeMethod(dialog, "close");
        QVERIFY(!share->waiting()); // the second click queued nothing
        const QImage saved(QDir(folder.path()).filePath(QStringLiteral("tavrin_activity.png")));
        QVERIFY(!saved.isNull());
        QCOMPARE(_window->devicePixelRatio(), 1.0);
        // The picture is drawn at twice the card's size and rounded up: a card 600.25 px wide
        // gives 1200.5, so 1201 pixels. The ratio of 1 is checked first, because the screen's own
        // scale would change this sum.
        QCOMPARE(saved.size(), QSize(int(std::ceil(card->width() * 2)), int(std::ceil(card->height() * 2))));
        // The title given to the share is also put on the clipboard as text.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Activity"));
        QTRY_VERIFY(!card->property("sharing").toBool());
        QVERIFY(button->isEnabled());
        QVERIFY(saved.save(QDir(shotDir()).filePath(QStringLiteral("chart-card-shared-activity.png"))));
        QTRY_VERIFY(item("trackerSnackBar")->isVisible());
    }

    void theTourAt1000x800()
    {
        // Nothing marks the tour as seen here, so it has to start by itself.
        QVERIFY(openScreen(1000, 800));
        TrackerTourState *tour = screenState()->tour();
        QTRY_VERIFY(tour->overlayShown());
        QCOMPARE(tour->step(), 0);
        QQuickItem *card = item("trackerCoachCard");
        QVERIFY(card);
        QCOMPARE(card->width(), 430.0);
        QCOMPARE(card->y(), 562.0);
        shoot(QStringLiteral("tour-step-1-1000"));

        // A click on the backdrop does nothing; in the hole it reaches the page: the feeding button's dialog.
        QTest::mouseClick(_window, Qt::LeftButton, {}, QPoint(500, 780));
        QCOMPARE(tour->step(), 0);
        clickItem(item("quickAdd_feeding"));
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("trackerEntryDialog"), kUiWaitMs);
        // Escape closes only the dialog; the tour stays at its first step, as the move to step 1
        // below shows.
        QTest::keyClick(_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerEntryDialog"), kUiWaitMs);

        // Read before the click. The step number changes before the card has found its new place,
        // so the wait is for both: the new step and a later layout.
        const int laidOut = tour->layoutRevision();
        clickItem(item("coachNext"));
        QTRY_VERIFY(tour->step() == 1 && tour->layoutRevision() > laidOut);
        // Steps count from 0 and the card from 1, so step 1 reads "2 / 4".
        QCOMPARE(itemIn(card, "coachCounter")->property("text").toString(), QStringLiteral("2 / 4"));
        shoot(QStringLiteral("tour-step-2-1000"));
        clickItem(item("coachSkip"));
        QTRY_VERIFY(!tour->overlayShown());
        QVERIFY(_state->trackerHelpSeen());
        // Opens the file a second time, which proves that the flag was written to disk and not
        // just set in memory.
        QCOMPARE(PreferenceStore::open(_folders->path(QStringLiteral("p.json"))).getBool("trackerHelpSeen"),
            std::optional<bool>(true));

        // Only the engine and its window are replaced. _state stays, so the new screen must find
        // the tour already seen.
        closeScreen();
        QVERIFY(openScreen(1000, 800));
        settle();
        settle();
        // Checked after two more frames, which gives a late start the time to show itself.
        QVERIFY(!screenState()->tour()->started());
    }

    void everyTourStep_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("420") << 420;
    }
    void everyTourStep()
    {
        QFETCH(int, width);
        addMonthOfEntries();
        QVERIFY(openScreen(width, 800));
        TrackerTourState *tour = screenState()->tour();
        // Zero, so the first step too has to be laid out at least once before it is measured.
        int laidOut = 0;
        for (int step = 0; step < 4; ++step) {
            // Each step is laid out again once its target has been scrolled into place.
            QTRY_VERIFY(tour->step() == step && tour->overlayShown() && tour->layoutRevision() > laidOut);
            laidOut = tour->layoutRevision();
            QTRY_VERIFY(item("trackerCoachCard")->isVisible());
            settle();
            shoot(QStringLiteral("tour-step-%1-%2").arg(step + 1).arg(width));
            // The ring sits on the target grown by 8, where the target is after the scroll.
            const char *anchors[] = { "quickAddAnchor", "historyButtonAnchor", "chartPagerAnchor", "exportButtonAnchor" };
            // The screen offers the target of each step as a property that holds the item.
            auto *target = item("BabyTrackerScreen")->property(anchors[step]).value<QQuickItem *>();
            QQuickItem *ring = item("coachRing");
            QVERIFY(ring);
            // A target of 50 x 40 at (100, 200) gives a ring of 66 x 56 at (92, 192). Without a
            // target the ring is an empty rectangle at the origin grown in the same way: 16 x 16
            // at (-8, -8).
            const QRectF expected = target ? target->mapRectToScene(QRectF(0, 0, target->width(), target->height()))
                                                 .adjusted(-8, -8, 8, 8)
                                           : QRectF(-8, -8, 16, 16);
            QCOMPARE(ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height())), expected);
            const QRectF cardBox(item("trackerCoachCard")->position(), item("trackerCoachCard")->size());
            QVERIFY(cardBox.left() >= 0 && cardBox.top() >= 0);
            // On the last step this same button ends the tour, which the checks after the loop
            // rely on.
            clickItem(item("coachNext"));
        }
        QTRY_VERIFY(!tour->overlayShown());
        // Going through to the end marks the tour as seen, just as skipping does.
        QVERIFY(_state->trackerHelpSeen());
    }

    void aTinyWindowKeepsTheCardInside()
    {
        // Narrower than the card's 430 px of the large window: the card has to stop at the
        // margins, 16 px from the left and 12 px from the top, and not slide out of view.
        QVERIFY(openScreen(300, 220));
        TrackerTourState *tour = screenState()->tour();
        QTRY_VERIFY(tour->overlayShown());
        QQuickItem *card = item("trackerCoachCard");
        QCOMPARE(card->x(), 16.0);
        QCOMPARE(card->y(), 12.0);
    }

private:
    static QString shotDir() { return testScreenshotPath(QStringLiteral("trcharts")); }

    // Loads the window, waits until it is shown, and sets the clock. False means that the QML did
    // not load or the window never appeared; nothing else may be called on the screen then.
    // Entries are added before this call.
    bool openScreen(int width, int height)
    {
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        _engine->loadData(QByteArray(kWindow).replace("%1", QByteArray::number(width)).replace("%2",
            QByteArray::number(height)));
        // An error in the QML leaves the list of root objects empty.
        if (_engine->rootObjects().isEmpty())
            return false;
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().first());
        // Clicks and grabbed pictures need a window that is really on the display.
        if (!_window || !QTest::qWaitForWindowExposed(_window))
            return false;
        BabyTrackerScreenState *state = screenState();
        // The screen state exists only once the QML is loaded, so the overview was first computed
        // with the real time. The rebuild below computes it again for kNow.
        state->setClock([] { return kNow; });
        state->overview()->rebuild();
        return true;
    }
    void closeScreen()
    {
        // The window belongs to the engine and dies with it; the pointer is cleared so that it
        // does not dangle.
        _engine.reset();
        _window = nullptr;
    }

    // Works only between openScreen() and closeScreen(), since it reads the state from the loaded
    // screen item.
    BabyTrackerScreenState *screenState() const
    {
        return item("BabyTrackerScreen")->property("screenState").value<BabyTrackerScreenState *>();
    }
    TrackerOverviewState *overview() const { return screenState()->overview(); }

    // A month before "now": two feedings (one with milk) and a wet diaper a day, a temperature every other day,
    // a weekly growth reading.
    void addMonthOfEntries()
    {
        // Counts backwards: day 0 is 14 December and day 29 is 15 November. The latest entry of a
        // day is at 11:00, so none lies after "now" at 14:37.
        for (int day = 0; day < 30; ++day) {
            const QDateTime morning(kNow.date().addDays(-day), QTime(8, 0), Qt::LocalTime);
            BabyTrackerEntry::Fields feeding;
            feeding.type = QStringLiteral("feeding");
            // From 177 ml on the oldest day (90 + 29 x 3) down to 90 ml today.
            feeding.milkMl = 90 + day * 3;
            feeding.createdAt = Timestamp::fromDateTime(morning);
            _state->addTrackerEntry(feeding);
            BabyTrackerEntry::Fields breast;
            breast.type = QStringLiteral("feeding");
            breast.feedingType = QStringLiteral("breast");
            breast.createdAt = Timestamp::fromDateTime(morning.addSecs(3 * 3600));
            _state->addTrackerEntry(breast);
            BabyTrackerEntry::Fields diaper;
            diaper.type = QStringLiteral("diaper");
            diaper.diaperWet = true;
            // Dirty as well as wet on days 0, 3, 6 and so on to 27: ten of the thirty.
            diaper.diaperDirty = day % 3 == 0;
            diaper.createdAt = Timestamp::fromDateTime(morning.addSecs(1800));
            _state->addTrackerEntry(diaper);
            if (day % 2 == 0) {
                BabyTrackerEntry::Fields temperature;
                temperature.type = QStringLiteral("temperature");
                // Moves between 36.6 and 37.4, so the line has ups and downs to draw.
                temperature.temperatureC = 36.6 + (day % 5) * 0.2;
                temperature.createdAt = Timestamp::fromDateTime(morning.addSecs(7200));
                _state->addTrackerEntry(temperature);
            }
            if (day % 7 == 0) {
                BabyTrackerEntry::Fields growth;
                growth.type = QStringLiteral("growth");
                // Days 0, 7, 14, 21 and 28 get a reading. The loop runs into the past, so the
                // minus makes the child grow: 4.64 kg and 55.2 cm on day 28, 5.2 kg and 58 cm
                // today.
                growth.weightKg = 5.2 - day * 0.02;
                growth.heightCm = 58 - day * 0.1;
                growth.createdAt = Timestamp::fromDateTime(morning);
                _state->addTrackerEntry(growth);
            }
        }
    }

    // Brings the pager into view, jumps to the page and waits until both the state and the view
    // have arrived.
    void showPage(int page)
    {
        QQuickItem *pager = item("graphPager");
        QVERIFY(pager);
        scrollTo(item("chartPager"));
        // Jumps without the swipe animation; the last argument, 0, is the list view's "Beginning"
        // mode, which puts the page at the left edge.
        QMetaObject::invokeMethod(pager, "positionViewAtIndex", Q_ARG(int, page), Q_ARG(int, 0));
        // Positioning the view does not by itself choose the page, so the index is set too.
        pager->setProperty("currentIndex", page);
        QTRY_COMPARE(overview()->graphPage(), page);
        // Pages lie side by side, each as wide as the pager: page 3 of a 400 px pager starts at
        // 1200.
        QTRY_COMPARE(pager->property("contentX").toDouble(), page * pager->width());
        settle();
        settle();
    }

    // Puts the target 16 px below the top of the list, or as near as the list can scroll. With a
    // target at 900, content of 1500 and a list of 800, 884 is cut to 700.
    void scrollTo(QQuickItem *target)
    {
        QVERIFY(target);
        QQuickItem *list = item("trackerList");
        const double top = target->mapToItem(list->property("contentItem").value<QQuickItem *>(), QPointF()).y();
        // Content shorter than the list would give a negative limit, and std::clamp needs an upper
        // bound that is not below the lower one.
        const double most = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
        list->setProperty("contentY", std::clamp(top - 16, 0.0, most));
        settle();
    }

    // Depth first through the visual children, returning the first visible match or null. The
    // visual tree is used because items made by a view are not always QObject children of it. A
    // name used several times, such as "tileCount", has to be searched from its own parent with
    // itemIn().
    static QQuickItem *find(QQuickItem *from, QLatin1String name)
    {
        if (from->objectName() == name && from->isVisible())
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }
    static QQuickItem *itemIn(QQuickItem *from, const char *name) { return from ? find(from, QLatin1String(name)) : nullptr; }
    QQuickItem *root() const
    {
        // Starts one level up if the content item has a parent, so that items lying beside the
        // content are found too.
        return _window->contentItem()->parentItem() ? _window->contentItem()->parentItem() : _window->contentItem();
    }
    QQuickItem *item(const char *name) const { return find(root(), QLatin1String(name)); }

    // The same walk as find(), but it goes on after a match and gathers them all in tree order.
    static void collect(QQuickItem *from, QLatin1String name, QList<QQuickItem *> &found)
    {
        if (from->objectName() == name && from->isVisible())
            found.append(from);
        for (QQuickItem *child : from->childItems())
            collect(child, name, found);
    }
    // Items of that name inside the pager's current page.
    QList<QQuickItem *> rowsNamed(const char *name) const
    {
        QList<QQuickItem *> found;
        collect(root(), QLatin1String(name), found);
        return found;
    }
    bool popupVisible(const char *name) const
    {
        // Several popups may carry the same name; one visible among them is enough.
        for (QObject *candidate : _window->findChildren<QObject *>(QLatin1String(name))) {
            if (candidate->property("visible").toBool())
                return true;
        }
        return false;
    }

    // Has a frame rendered before the test goes on, so that the positions read next belong to the
    // current layout.
    void settle()
    {
        QVERIFY(renderFrameNow(_window));
    }
    void clickItem(QQuickItem *target)
    {
        QVERIFY(target);
        settle();
        // Taken after the frame, because a centre computed before a pending layout could lie on
        // another item. An item of 100 x 40 at (10, 20) is clicked at (60, 40).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }
    // The pictures are not compared with anything; the test fails only if one cannot be taken or
    // saved.
    void shoot(const QString &name)
    {
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
    }

    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    MemorySecureStore _secure;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    // Not owned: it points at the engine's root window and is valid only while _engine is set.
    QQuickWindow *_window = nullptr;
};

// As the class with Q_OBJECT is defined in this .cpp, the moc output has to be included after it.
QTEST_MAIN(TestTrackerOverviewScreen)
#include "tst_tracker_overview_screen.moc"
