// The tracker tab in the whole root view on a real X display (xvfb), in English and German, at a desktop and a
// phone-like size: the summary, every chart page and every dialog of the tab with no label cut (elided, wider
// than its box, or a chart's painted label wider than the box it is painted in), and each dialog's dim over the
// whole window. Screenshots of every step go to <build>/screenshots/tracker-fit/ for a person to look at.
#include <functional>

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "features/home/home_screen_state.h"
#include "features/tracker/baby_tracker_screen_state.h"
#include "features/tracker/metric_line_painter.h"
#include "features/tracker/tracker_overview_state.h"
#include "support/app_window_harness.h"
#include "support/cut_texts.h"
#include "support/test_paths.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

namespace {

bool shownOnScreen(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

void collectPainters(QQuickItem *from, QList<MetricLinePainter *> &found)
{
    if (auto *painter = qobject_cast<MetricLinePainter *>(from); painter && shownOnScreen(painter))
        found.append(painter);
    for (QQuickItem *child : from->childItems())
        collectPainters(child, found);
}

// The line chart's labels are painted, not items: each must fit the box it is cut to, and the value labels must
// lie inside the part of the chart in view.
QStringList cutChartLabels(const QString &where, QQuickItem *from)
{
    QList<MetricLinePainter *> painters;
    collectPainters(from, painters);
    QStringList cut;
    const QFontMetricsF metrics(MetricLinePainter::labelFont());
    for (MetricLinePainter *painter : std::as_const(painters)) {
        const MetricLineLayout layout = painter->layout();
        for (qsizetype i = 0; i < layout.labels.size(); ++i) {
            const MetricLineLayout::Label &label = layout.labels[i];
            const double width = metrics.horizontalAdvance(label.text);
            if (width > label.box.width())
                cut << QStringLiteral("%1 | %2: \"%3\" (%4 of %5 px)")
                           .arg(where, painter->objectName(), label.text)
                           .arg(qRound(label.box.width()))
                           .arg(qCeil(width));
        }
        auto *scroll = painter->parentItem() ? painter->parentItem()->parentItem() : nullptr; // holder, then view
        while (scroll && !scroll->inherits("QQuickFlickable"))
            scroll = scroll->parentItem();
        if (!scroll)
            continue;
        const QRectF inView = scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
        for (qsizetype i = 0; i < std::min<qsizetype>(2, layout.labels.size()); ++i) {
            const QRectF box = painter->mapRectToScene(layout.labels[i].box);
            if (!inView.contains(box))
                cut << QStringLiteral("%1 | %2: value label \"%3\" out of view").arg(where, painter->objectName(),
                                                                                   layout.labels[i].text);
        }
    }
    return cut;
}

} // namespace

class TestTrackerTextsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // As main() styles the app.
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    void init()
    {
        _app.reset();
        _app.prefs().setBool(QStringLiteral("onboardingSeen"), true);
        // The first-run coach, the review prompt and the tracker's tour would cover what these tests look at.
        _app.prefs().setInt(QStringLiteral("homeCoachVersionSeen"), 2);
        _app.prefs().setBool(QStringLiteral("reviewPromptShown"), true);
        _app.prefs().setBool(QStringLiteral("trackerHelpSeen"), true);
    }
    void cleanup() { _app.stop(); }

    void everyLabelFits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("units");
        QTest::newRow("en 1280x800") << "en" << QSize(1280, 800) << "us";
        QTest::newRow("de 1280x800") << "de" << QSize(1280, 800) << "metric";
        QTest::newRow("en 420x760") << "en" << QSize(420, 760) << "us";
        QTest::newRow("de 420x760") << "de" << QSize(420, 760) << "metric";
    }
    void everyLabelFits()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, units);
        const QString prefix = QStringLiteral("%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        openTracker(language, size, units);
        QVERIFY(!QTest::currentTestFailed());
        QStringList cut;

        for (const char *period : { "24h", "week", "month", "year" }) {
            overview()->setSelectedPeriod(QString::fromLatin1(period));
            scrollTo("summaryTiles");
            check(cut, prefix + u' ' + QLatin1String(period) + QStringLiteral(" summary"), "summaryTiles");
            check(cut, prefix + u' ' + QLatin1String(period) + QStringLiteral(" chip"), "periodChip");
            if (QByteArrayView(period) != "month")
                continue;
            shoot(prefix + QStringLiteral("-summary-month"));
            const QStringList pages { "activity", "weight", "height", "temperature", "diapers", "milk" };
            for (int page = 0; page < pages.size(); ++page) {
                showPage(page);
                const QString where = prefix + QStringLiteral(" chart ") + pages[page];
                check(cut, where, "chartPager");
                cut << cutChartLabels(where, _app.item("chartPager"));
                shoot(prefix + QStringLiteral("-chart-%1-%2").arg(page + 1).arg(pages[page]));
            }
            scrollTo("typeChart");
            check(cut, prefix + QStringLiteral(" type chart"), "typeChart");
            shoot(prefix + QStringLiteral("-type-chart"));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Every dialog of the tab: the entry dialog of actions with different rows (the milk amount and its kind, the
    // sleep's three time rows, the diaper's ticks, the weight and the temperature fields), the date and the time
    // picker, the child picker and the child name dialog. None has a label cut, and each dims the whole window
    // around it, the app bar above the tab and the tab row below it too.
    void everyDialogFitsAndDimsTheWindow_data() { everyLabelFits_data(); }
    void everyDialogFitsAndDimsTheWindow()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, units);
        const QString prefix = QStringLiteral("%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        openTracker(language, size, units);
        QVERIFY(!QTest::currentTestFailed());
        const QImage undimmed = _app.window()->grabWindow();
        QStringList cut;

        for (const char *action : { "feeding", "sleep", "diaper", "weight", "temperature" }) {
            const QString where = prefix + QStringLiteral(" entry dialog ") + QLatin1String(action);
            _app.click(qPrintable(QStringLiteral("quickAdd_") + QLatin1String(action)));
            openedAndChecked(cut, where, "trackerEntryDialog", undimmed);
            QVERIFY(!QTest::currentTestFailed());
            shoot(prefix + QStringLiteral("-entry-") + QLatin1String(action));
            if (QByteArrayView(action) == "feeding") {
                _app.click("entryTimeTile");
                openedAndChecked(cut, prefix + QStringLiteral(" date picker"), "datePicker", undimmed);
                QVERIFY(!QTest::currentTestFailed());
                shoot(prefix + QStringLiteral("-date-picker"));
                _app.click("dateOk");
                openedAndChecked(cut, prefix + QStringLiteral(" time picker"), "timePicker", undimmed);
                QVERIFY(!QTest::currentTestFailed());
                shoot(prefix + QStringLiteral("-time-picker"));
                _app.click("timeCancel");
                QTRY_VERIFY_WITH_TIMEOUT(!_app.shownPopup("timePicker"), kUiWaitMs);
            }
            _app.click("entryCancel");
            QTRY_VERIFY_WITH_TIMEOUT(!_app.shownPopup("trackerEntryDialog"), kUiWaitMs);
        }

        _app.click("childSwitch");
        openedAndChecked(cut, prefix + QStringLiteral(" child picker"), "trackerChildPicker", undimmed);
        QVERIFY(!QTest::currentTestFailed());
        shoot(prefix + QStringLiteral("-child-picker"));
        _app.click("addChild");
        openedAndChecked(cut, prefix + QStringLiteral(" child name dialog"), "childNameDialog", undimmed);
        QVERIFY(!QTest::currentTestFailed());
        shoot(prefix + QStringLiteral("-child-name"));
        _app.click("nameCancel");
        QTRY_VERIFY_WITH_TIMEOUT(!_app.shownPopup("childNameDialog"), kUiWaitMs);
        _app.click("childPickerOk");
        QTRY_VERIFY_WITH_TIMEOUT(!_app.shownPopup("trackerChildPicker"), kUiWaitMs);

        // The period menu, and the summary's title row beside the chip that names the period ("Last 24 hours").
        QQuickItem *overviewColumn = _app.item("summaryTiles")->parentItem();
        overview()->setSelectedPeriod(QStringLiteral("24h"));
        _app.settle();
        cut << CutTexts::under(prefix + QStringLiteral(" summary header"), overviewColumn->childItems().constFirst());
        _app.click("periodChip");
        QTRY_VERIFY_WITH_TIMEOUT(_app.popup("periodMenu") && _app.popup("periodMenu")->property("opened").toBool(),
                                 kUiWaitMs);
        _app.settle();
        cut << CutTexts::under(prefix + QStringLiteral(" period menu"),
                               _app.popup("periodMenu")->property("contentItem").value<QQuickItem *>());
        shoot(prefix + QStringLiteral("-period-menu"));
        _app.click("periodChip");
        QTRY_VERIFY_WITH_TIMEOUT(!_app.shownPopup("periodMenu"), kUiWaitMs);

        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // The entry dialog's fields are labelled above them, and a label stays while the user types (a placeholder,
    // which typing replaces, is no label).
    void entryFieldsKeepTheirLabelsWhileTyping()
    {
        openTracker(QStringLiteral("en"), QSize(420, 760), QStringLiteral("metric"));
        QVERIFY(!QTest::currentTestFailed());
        const struct {
            const char *action;
            const char *field;
            const char *label;
        } cases[] = {
            { "feeding", "milkField", "milkMl" },
            { "weight", "weightField", "weightKg" },
            { "height", "heightField", "heightCm" },
            { "temperature", "temperatureField", "temperatureC" },
            { "note", "noteField", "trackerNote" },
        };
        for (const auto &entry : cases) {
            _app.click(qPrintable(QStringLiteral("quickAdd_") + QLatin1String(entry.action)));
            QTRY_VERIFY_WITH_TIMEOUT(_app.popup("trackerEntryDialog")->property("opened").toBool(), kUiWaitMs);
            QQuickItem *field = _app.item(entry.field);
            QVERIFY2(field, entry.field);
            _app.settle();
            _app.clickAt(field);
            QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), kUiWaitMs);
            _app.type(QStringLiteral("12"));
            QTRY_COMPARE(field->property("text").toString(), QStringLiteral("12"));
            _app.settle();
            const QQuickItem *label = labelAbove(field);
            QVERIFY2(label, qPrintable(QStringLiteral("%1: no label above the field").arg(entry.field)));
            QCOMPARE(label->property("text").toString(), _app.text(entry.label));
            QVERIFY(field->property("placeholderText").toString().isEmpty());
            _app.click("entryCancel");
            QTRY_VERIFY_WITH_TIMEOUT(!_app.shownPopup("trackerEntryDialog"), kUiWaitMs);
        }
    }

private:
    // A text shown just above `field` (within 24 px of its top), overlapping it sideways.
    const QQuickItem *labelAbove(const QQuickItem *field) const
    {
        const QRectF box = AppWindowHarness::sceneBox(const_cast<QQuickItem *>(field));
        const QQuickItem *best = nullptr;
        std::function<void(const QQuickItem *)> visit = [&](const QQuickItem *at) {
            for (const QQuickItem *child : at->childItems()) {
                if (!shownOnScreen(child))
                    continue;
                if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty()) {
                    const QRectF text = AppWindowHarness::sceneBox(const_cast<QQuickItem *>(child));
                    if (text.bottom() <= box.top() + 1 && text.bottom() >= box.top() - 24
                        && text.left() < box.right() && text.right() > box.left())
                        best = child;
                }
                visit(child);
            }
        };
        visit(_app.window()->contentItem());
        return best;
    }

    // Waits until the popup is open, then collects its cut texts and checks that its dim darkens both side
    // columns of the window from top to bottom (the popups are narrower than the window by at least 32 px).
    void openedAndChecked(QStringList &cut, const QString &where, const char *name, const QImage &undimmed)
    {
        QTRY_VERIFY_WITH_TIMEOUT(_app.popup(name) && _app.popup(name)->property("opened").toBool(), kUiWaitMs);
        QObject *popup = _app.popup(name);
        _app.settle();
        for (const char *part : { "header", "contentItem", "footer" }) {
            if (auto *from = popup->property(part).value<QQuickItem *>())
                cut << CutTexts::under(where, from);
        }
        int undimmedRow = -1;
        QTRY_VERIFY2_WITH_TIMEOUT((undimmedRow = firstUndimmedRow(undimmed)) < 0,
                                  qPrintable(QStringLiteral("%1: the window is not dimmed at y = %2")
                                                 .arg(where)
                                                 .arg(undimmedRow)),
                                  kUiWaitMs);
    }

    // The first row whose pixel at either side edge is not darker than in the undimmed grab; -1 when none.
    int firstUndimmedRow(const QImage &undimmed) const
    {
        const QImage now = _app.window()->grabWindow();
        if (now.size() != undimmed.size())
            return 0;
        for (int y = 0; y < now.height(); ++y) {
            for (const int x : { 2, now.width() - 3 }) {
                const int before = qGray(undimmed.pixel(x, y));
                const int after = qGray(now.pixel(x, y));
                if (before > 60 && after > before * 0.85)
                    return y;
            }
        }
        return -1;
    }

    static QString screenshotDir() { return testScreenshotDir(); }

    void openTracker(const QString &language, QSize size, const QString &units)
    {
        _app.start();
        QVERIFY(!QTest::currentTestFailed());
        _app.state().setLocale(language);
        QTRY_COMPARE(AppShell::create(nullptr, nullptr)->texts()->language(), language);
        _app.state().setMeasurementUnitMode(units);
        addMonthOfEntries();
        _app.resize(size.width(), size.height());
        _app.click("homeTab1");
        QTRY_VERIFY_WITH_TIMEOUT(shownOnScreen(_app.item("BabyTrackerScreen")), kUiWaitMs);
        _app.settle();
    }

    BabyTrackerScreenState *screenState() const
    {
        return _app.item("BabyTrackerScreen")->property("screenState").value<BabyTrackerScreenState *>();
    }
    TrackerOverviewState *overview() const { return screenState()->overview(); }

    // A month up to now: two feedings and a diaper a day, a temperature every other day, a weekly growth reading,
    // and one weight typed far too low, which takes the weight chart's lower bound below zero.
    void addMonthOfEntries()
    {
        const QDateTime now = QDateTime::currentDateTime();
        for (int day = 0; day < 30; ++day) {
            const QDateTime morning = now.addDays(-day).addSecs(-3600);
            BabyTrackerEntry::Fields feeding;
            feeding.type = QStringLiteral("feeding");
            feeding.milkMl = 90 + day * 3;
            feeding.createdAt = Timestamp::fromDateTime(morning);
            _app.state().addTrackerEntry(feeding);
            BabyTrackerEntry::Fields breast;
            breast.type = QStringLiteral("feeding");
            breast.feedingType = QStringLiteral("breast");
            breast.createdAt = Timestamp::fromDateTime(morning.addSecs(-3 * 3600));
            _app.state().addTrackerEntry(breast);
            BabyTrackerEntry::Fields diaper;
            diaper.type = QStringLiteral("diaper");
            diaper.diaperWet = true;
            diaper.diaperDirty = day % 3 == 0;
            diaper.createdAt = Timestamp::fromDateTime(morning.addSecs(-1800));
            _app.state().addTrackerEntry(diaper);
            if (day % 2 == 0) {
                BabyTrackerEntry::Fields temperature;
                temperature.type = QStringLiteral("temperature");
                temperature.temperatureC = 36.6 + (day % 5) * 0.2;
                temperature.createdAt = Timestamp::fromDateTime(morning.addSecs(-7200));
                _app.state().addTrackerEntry(temperature);
            }
            if (day % 7 == 0) {
                BabyTrackerEntry::Fields growth;
                growth.type = QStringLiteral("growth");
                growth.weightKg = day == 14 ? 0.2 : 5.2 - day * 0.02;
                growth.heightCm = 58 - day * 0.1;
                growth.createdAt = Timestamp::fromDateTime(morning.addSecs(-5400));
                _app.state().addTrackerEntry(growth);
            }
        }
    }

    void scrollTo(const char *name)
    {
        QQuickItem *target = _app.item(name);
        QVERIFY2(target, name);
        QQuickItem *list = _app.item("trackerList");
        _app.settle();
        const double top = target->mapToItem(list->property("contentItem").value<QQuickItem *>(), QPointF()).y();
        const double most = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
        list->setProperty("contentY", std::clamp(top - 16, 0.0, most));
        _app.settle();
    }

    void showPage(int page)
    {
        QQuickItem *pager = _app.item("graphPager");
        QVERIFY(pager);
        scrollTo("chartPager");
        QMetaObject::invokeMethod(pager, "positionViewAtIndex", Q_ARG(int, page), Q_ARG(int, 0));
        pager->setProperty("currentIndex", page);
        QTRY_COMPARE(overview()->graphPage(), page);
        QTRY_COMPARE(pager->property("contentX").toDouble(), page * pager->width());
        // A wide chart has jumped to its end once the frame after its layout has run.
        _app.settle();
        _app.settle();
    }

    void check(QStringList &cut, const QString &where, const char *name)
    {
        QQuickItem *from = _app.item(name);
        QVERIFY2(from, name);
        _app.settle();
        cut << CutTexts::under(where, from);
    }

    void shoot(const QString &name) { _app.shoot(name); }

    AppWindowHarness _app { screenshotDir() };
};

QTEST_MAIN(TestTrackerTextsFit)
#include "tst_tracker_texts_fit.moc"
