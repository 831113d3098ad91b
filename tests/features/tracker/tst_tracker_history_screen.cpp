// The tracker's history page and its export button on a real X display (xvfb), driven by clicks. Screenshots go
// to <build>/screenshots/ for a person to look at.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "core/app_state.h"
#include "features/startup/app_shell.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "shared/widgets/share_sheet_state.h"
#include "support/temp_app_folders.h"
#include "support/window_frames.h"
#include "support/test_paths.h"
#include "tracker_list_scroll.h"

// Links in and registers the statically built QML plugin. Without it the import of
// Velmora.Features in the window source below could not be resolved.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// A bare window around the screen, kept as inline QML. It sets the Material theme and colours
// itself, because no other window is there to supply them.
constexpr char kWindow[] = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Features
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    BabyTrackerScreen { anchors.fill: parent }
}
)";

} // namespace

// Each test gets its own folders, preferences, state, shell and window from init(). Tests find
// items by object name, aim real mouse events at them, and poll with the QTRY macros, since
// bindings, popups and the export settle through the event loop.
class TestTrackerHistoryScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded;
        // later calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QDir().mkpath(screenshotDir());
    }
    // Builds from the bottom up, as each object works on the one before it: preferences in the
    // temporary folder, state on the preferences, shell on the state, and the QML engine last. The
    // metric units and the en-US locale are fixed, so the expected texts don't depend on the
    // machine.
    void init()
    {
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(_folders->path(QStringLiteral("p.json"))));
        _state = std::make_unique<AppState>(*_prefs, _secure);
        _state->load();
        _state->setMeasurementUnitMode(QStringLiteral("metric"));
        // These tests drive the screen itself; the first-run tour has its own.
        _state->markTrackerHelpSeen();
        _shell = std::make_unique<AppShell>(*_state, QStringList { QStringLiteral("en-US") });
        // Must come before loadData(), so that the instance is in place when the QML creates its
        // objects.
        AppShell::setInstance(_shell.get());
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        _engine->loadData(kWindow);
        QVERIFY(!_engine->rootObjects().isEmpty());
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().first());
        QVERIFY(_window);
        // Clicks and screenshots need a window that is really on the display.
        QVERIFY(QTest::qWaitForWindowExposed(_window));
    }
    // Takes down in the opposite order to init(). The engine goes first, because its QML objects
    // still use the shell and the state. It owns the window as well, so _window is not valid until
    // the next init().
    void cleanup()
    {
        _engine.reset();
        _shell.reset();
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

    void historyMarksDaysAndListsTheChosenDay()
    {
        const QDate today = QDate::currentDate();
        // A second day in the same month, so that both days have a cell on the page: the 1st, or
        // the 2nd if today is the 1st. On 15 May this gives 1 May.
        const QDate other = today.day() == 1 ? today.addDays(1) : QDate(today.year(), today.month(), 1);
        addEntries(today, other);

        click("historyButton");
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("trackerHistoryScreen"), kUiWaitMs);
        // The month is written without a leading zero, such as 5-2025, while the selected day uses
        // two digits for both parts, such as 15-05.
        QCOMPARE(item("historyMonth")->property("text").toString(),
                 QStringLiteral("%1-%2").arg(today.month()).arg(today.year()));
        QCOMPARE(item("historySelectedDay")->property("text").toString(), today.toString(QStringLiteral("dd-MM")));
        // The sleep, feeding and diaper entries of today. The weight entry belongs to the other
        // day.
        QTRY_COMPARE(historyCards().size(), 3);
        QVERIFY(dayCell(today)->property("selected").toBool());
        QVERIFY(itemIn(dayCell(other), "entryDot")->isVisible());
        int plain = 1;
        // Finds the lowest day without entries. With two days taken it stops at 3 at the latest,
        // and every month has that day.
        while (plain == today.day() || plain == other.day())
            ++plain;
        QVERIFY(!itemIn(dayCell(plain), "entryDot")->isVisible());
        shoot("tracker-history-1280");
        _window->resize(420, 800);
        // At this width the calendar fills the window except for 32 pixels: 420 - 32 = 388.
        // Waiting for it also makes sure the new layout is in place before the screenshot.
        QTRY_COMPARE(int(item("historyCalendar")->width()), 420 - 32);
        shoot("tracker-history-420");

        // A tap selects a day; deleting its only entry leaves the empty card and takes the dot away.
        clickItem(dayCell(other));
        QTRY_COMPARE(item("historySelectedDay")->property("text").toString(), other.toString(QStringLiteral("dd-MM")));
        QTRY_COMPARE(historyCards().size(), 1);
        QVERIFY(!item("historyNoEntriesCard")->isVisible());
        clickItem(itemIn(historyCards().first(), "deleteEntry"));
        QTRY_VERIFY(item("historyNoEntriesCard")->isVisible());
        QVERIFY(!itemIn(dayCell(other), "entryDot")->isVisible());
        // Four entries were added and one was deleted. Asking the state shows that the entry is
        // really gone, not just hidden on the page.
        QCOMPARE(_state->trackerEntriesForChild(_state->currentChildId()).size(), 3);

        // Paging keeps the chosen day's label and cards.
        click("historyNextMonth");
        // Going through addMonths() also covers the change of year: from December 2025 the title
        // becomes 1-2026.
        QTRY_COMPARE(item("historyMonth")->property("text").toString(),
                     QStringLiteral("%1-%2").arg(today.addMonths(1).month()).arg(today.addMonths(1).year()));
        QCOMPARE(item("historySelectedDay")->property("text").toString(), other.toString(QStringLiteral("dd-MM")));
        click("historyBack");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerHistoryScreen"), kUiWaitMs);
        // Counted once the page has closed, since rowsNamed() searches the whole window and could
        // include the page's own cards.
        QTRY_COMPARE(rowsNamed("trackerEntryCard").size(), 3); // the tracker screen shows the change
    }

    void exportRunsThenOffersTheFileForSaving()
    {
        addEntries(QDate::currentDate(), QDate::currentDate().addDays(-1));
        QQuickItem *button = item("exportButton");
        clickItem(button);
        // No waiting here: the button must already be disabled when the click has been handled, so
        // a second click can't start another export.
        QVERIFY(!button->isEnabled());
        QVERIFY(item("exportProgress")->isVisible());
        shoot("tracker-export-running-1280");

        ShareSheetState *sheet = _window->findChild<ShareSheetState *>();
        QVERIFY(sheet);
        // Turns true when the file is written and the sheet offers it, so this is the wait for the
        // export itself.
        QTRY_VERIFY(sheet->offering());
        QTRY_COMPARE(item("trackerSnackBar")->property("message").toString(), QStringLiteral("Export ready"));
        QVERIFY(!button->isEnabled()); // until the share sheet closes
        shoot("tracker-export-save-dialog-1280");

        const QString target = _folders->path(QStringLiteral("chosen.zip"));
        // The target is handed straight to the sheet's saveTo() instead of being chosen in the
        // dialog. That is why the dialog has to be closed by hand below.
        QVERIFY(QMetaObject::invokeMethod(sheet, "saveTo", Q_ARG(QUrl, QUrl::fromLocalFile(target))));
        QObject *dialog = _window->findChild<QObject *>(QStringLiteral("shareSaveDialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "close");
        // The button comes back after the dialog closes, which ends the export for the screen.
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(QFileInfo(target).size() > 0);
        // Saving also puts the share text on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Baby tracker export from Velmora"));
        QTRY_VERIFY(item("trackerSnackBar")->property("message").toString().startsWith(QStringLiteral("Saved to ")));
        QVERIFY(!item("exportProgress")->isVisible());
        _window->resize(420, 800);
        settle();
        shoot("tracker-export-saved-420");
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    // Adds four entries: a weight on the other day, and a sleep, a feeding and a diaper on today.
    // The history test's counts of 1, 3 and 4 rest on this, so a change here has to be carried
    // over there.
    void addEntries(const QDate &today, const QDate &other)
    {
        // Sets type and time first and then runs fill, so each call names just the fields that
        // differ and could override the common ones.
        const auto add = [this](const QDate &day, int hour, const char *type, auto fill) {
            BabyTrackerEntry::Fields fields;
            fields.type = QString::fromLatin1(type);
            fields.createdAt = Timestamp::fromDateTime(QDateTime(day, QTime(hour, 15), Qt::LocalTime));
            fill(fields);
            _state->addTrackerEntry(fields);
        };
        add(other, 9, "growth", [](auto &f) { f.weightKg = 3.5; });
        // Runs over midnight, from 21:00 yesterday to 00:15 today. It is dated by its end, the
        // same 00:15 that add() sets as createdAt, so it is listed under today.
        add(today, 0, "sleep", [today](auto &f) {
            f.sleepStartAt = Timestamp::fromDateTime(QDateTime(today.addDays(-1), QTime(21, 0), Qt::LocalTime));
            f.sleepEndAt = Timestamp::fromDateTime(QDateTime(today, QTime(0, 15), Qt::LocalTime));
        });
        add(today, 0, "feeding", [](auto &f) { f.milkMl = 120; f.note = QStringLiteral("Drank it all"); });
        add(today, 0, "diaper", [](auto &f) { f.diaperWet = true; f.diaperDirty = true; });
    }

    // The cards of the history page, not those of the tracker screen beneath it.
    QList<QQuickItem *> historyCards() const
    {
        QList<QQuickItem *> found;
        // The page is looked up as a QObject and its items are reached through its contentItem
        // property. If the page doesn't exist, the list is empty.
        QObject *page = _window->findChild<QObject *>(QStringLiteral("trackerHistoryScreen"));
        if (auto *content = page ? page->property("contentItem").value<QQuickItem *>() : nullptr)
            collect(content, QLatin1String("trackerEntryCard"), found);
        return found;
    }

    // Only the day number counts, so the date must lie in the month the calendar is showing;
    // otherwise this returns the same-numbered cell of that month.
    QQuickItem *dayCell(const QDate &date) const { return dayCell(date.day()); }
    QQuickItem *dayCell(int day) const
    {
        return item(QStringLiteral("trackerDay%1").arg(day).toLatin1().constData());
    }

    // Gathers the visible items of that name, depth first. Siblings are sorted from top to bottom
    // and then left to right, because child order need not match the order on screen; this makes
    // first() the upper card.
    static void collect(QQuickItem *from, QLatin1String name, QList<QQuickItem *> &found)
    {
        if (from->objectName() == name && from->isVisible())
            found.append(from);
        QList<QQuickItem *> children = from->childItems();
        std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->y() < b->y() || (a->y() == b->y() && a->x() < b->x());
        });
        for (QQuickItem *child : children)
            collect(child, name, found);
    }

    QQuickItem *root() const
    {
        // Starts one level higher if the content item has a parent, so that items beside the
        // content are searched as well.
        return _window->contentItem()->parentItem() ? _window->contentItem()->parentItem() : _window->contentItem();
    }

    QList<QQuickItem *> rowsNamed(const char *name) const
    {
        QList<QQuickItem *> found;
        collect(root(), QLatin1String(name), found);
        return found;
    }

    // Unlike collect(), this also returns hidden items and takes the first match in plain child
    // order.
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

    static QQuickItem *itemIn(QQuickItem *from, const char *name) { return from ? find(from, QLatin1String(name)) : nullptr; }

    // Prefers a visible item and falls back to a hidden one, so that tests can also ask for
    // something that should not be showing, such as exportProgress after the export. Null if there
    // is no item of that name.
    QQuickItem *item(const char *name) const
    {
        const QList<QQuickItem *> shown = rowsNamed(name);
        return shown.isEmpty() ? find(root(), QLatin1String(name)) : shown.first();
    }

    // Popups are QObjects and not items, so the walk over child items can't find them by name. One
    // that doesn't exist counts as not visible.
    bool popupVisible(const char *name) const
    {
        QObject *found = _window->findChild<QObject *>(QLatin1String(name));
        return found && found->property("visible").toBool();
    }

    // Draws a frame, so that layouts have placed what a click aims at.
    void settle()
    {
        QVERIFY(renderFrameNow(_window));
    }

    // Clicks the centre of the item with a real mouse event, so an item covering it would take the
    // click. The position is worked out last, after scrolling and a second frame, because both can
    // move the target.
    void clickItem(QQuickItem *target)
    {
        QVERIFY(target);
        settle(); // the layouts place the target first
        scrollTrackerListTo(item("trackerList"), target);
        settle();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }

    void click(const char *name)
    {
        QQuickItem *target = item(name);
        // Passing the name as the message shows in the log which item was missing.
        QVERIFY2(target, name);
        clickItem(target);
    }

    void shoot(const QString &name)
    {
        // Draws first, so the picture shows the current state and not the frame before the last
        // change.
        settle();
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    // Each object uses ones declared above it, so even without cleanup() the reverse order of
    // destruction would be right.
    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    // Not rebuilt by init(), unlike the others, so one store serves every test and outlives each
    // AppState that refers to it.
    MemorySecureStore _secure;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow *_window = nullptr;
};

// The moc file is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestTrackerHistoryScreen)
#include "tst_tracker_history_screen.moc"
