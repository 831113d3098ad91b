// Opening the tracker screen with 20 notes of 1 MB each, against the same screen with 20 one-line notes: the time
// from creating the window to its first frame on screen, the median of several openings each. Run it on a display
// (xvfb-run -a).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "core/app_state.h"
#include "features/startup/app_shell.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"

// A static QML plugin has to be referenced from the executable, or the linker may drop it and the
// import in kWindow would fail.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

constexpr int kNotes = 20;
// 1,048,576 characters; the note text is plain ASCII, so this is 1 MB as UTF-8 but twice that in a
// QString.
constexpr int kLongNoteChars = 1 << 20;
constexpr int kRuns = 5;
constexpr int kFrameDeadlineMs = 300'000;

constexpr char kWindow[] = R"(
import QtQuick
import QtQuick.Controls
import Velmora.Features
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    BabyTrackerScreen { anchors.fill: parent }
}
)";

// The notes written to the store as a restart reads them.
void storeNotes(PreferenceStore &prefs, const QString &child, int noteChars)
{
    QStringList stored;
    for (int i = 0; i < kNotes; ++i) {
        BabyTrackerEntry::Fields fields;
        fields.id = QStringLiteral("note%1").arg(i);
        fields.childId = child;
        fields.type = QStringLiteral("note");
        // Each note is an hour older than the one before, so note 0 is the newest and note 19 lies
        // 19 hours back.
        fields.createdAt = Timestamp::fromDateTime(QDateTime::currentDateTime().addSecs(-qint64(i) * 3600));
        QString note = QStringLiteral("Night %1: ").arg(i);
        // Whole sentences are added until the length is reached, then the surplus is cut. For 60
        // characters, "Night 0: " (9) plus one sentence (58) makes 67, cut to 60.
        while (note.size() < noteChars)
            note += QStringLiteral("slept well after the bottle, woke once and settled again. ");
        fields.note = note.left(noteChars);
        stored.append(dumpJson(BabyTrackerEntry(fields).toJson()));
    }
    prefs.setStringList(QStringLiteral("trackerEntries"), stored);
}

// Milliseconds from creating the window to its first frame; negative when no frame came.
double openOnce()
{
    // A new engine for each opening makes it load and create the window's QML again instead of
    // reusing the previous engine's components.
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QEventLoop loop;
    QElapsedTimer clock;
    double firstFrameMs = -1;
    // Connected before loadData, which can create the window and emit this signal before it
    // returns.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine, [&](QObject *object) {
        if (auto *window = qobject_cast<QQuickWindow *>(object)) {
            // The frame signal may come from the render thread; with the loop as context the
            // lambda runs on the loop's thread, so firstFrameMs needs no lock.
            QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
                if (firstFrameMs < 0)
                    firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
                loop.quit();
            });
        }
    });
    QTimer::singleShot(kFrameDeadlineMs, &loop, &QEventLoop::quit);
    clock.start();
    engine.loadData(kWindow);
    // Without a root object no frame can come, and the loop would wait out the full five minutes.
    if (engine.rootObjects().isEmpty())
        return -1;
    // A quit sent before exec has no effect, so the loop is entered only while the first frame is
    // still missing.
    if (firstFrameMs < 0)
        loop.exec();
    return firstFrameMs;
}

double medianOpenMs()
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const double ms = openOnce();
        // One failed opening gives up the whole median, and main then reports the failure.
        if (ms < 0)
            return -1;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    TempAppFolders folders;
    PreferenceStore prefs = PreferenceStore::open(folders.path(QStringLiteral("preferences.json")));
    MemorySecureStore secure;
    QString child;
    {
        // This first state supplies the current child's id for the notes and is gone before the
        // measured states are made.
        AppState first(prefs, secure);
        first.load();
        first.markTrackerHelpSeen(); // the first-run tour would cover the cards
        child = first.currentChildId();
    }

    auto openWithNotes = [&](int noteChars) {
        // The notes must be stored before load, which reads them into the new state.
        storeNotes(prefs, child, noteChars);
        AppState state(prefs, secure);
        state.load();
        AppShell shell(state, { QStringLiteral("en-US") });
        AppShell::setInstance(&shell);
        const double ms = medianOpenMs();
        // Cleared while the shell still exists, so the instance pointer never outlives it.
        AppShell::setInstance(nullptr);
        return ms;
    };
    const double shortNotes = openWithNotes(60);
    const double longNotes = openWithNotes(kLongNoteChars);
    if (shortNotes < 0 || longNotes < 0) {
        std::fprintf(stderr, "The tracker screen did not show a frame\n");
        return 1;
    }
    std::printf("tracker screen opened with %d notes, to its first frame (median of %d):\n", kNotes, kRuns);
    std::printf("  one-line notes (baseline) %.1f ms\n", shortNotes);
    std::printf("  1 MB notes                %.1f ms, ratio %.2f\n", longNotes, longNotes / shortNotes);
    return 0;
}
