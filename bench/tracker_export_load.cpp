// The tracker export of 2,000 entries with 20 photos of 2 MB each, with the window's thread kept busy by a 1 ms
// timer meanwhile. Prints the export's wall time and the longest gap between two ticks of that timer (the
// longest the window would have stood still; goal: none over 50 ms), and as the baseline the same export run
// on the window's thread, whose stall is its whole time. The same timer's longest gap on an idle thread for 3 s
// shows what the machine's own scheduling adds.
#include <chrono>
#include <cstdio>
#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>

#include "services/tracker/baby_tracker_export_service.h"

namespace {

constexpr int kEntries = 2000;
constexpr int kPhotos = 20;
constexpr qsizetype kPhotoBytes = 2 * 1024 * 1024;

QList<BabyTrackerEntry> makeEntries(const QString &photoFolder)
{
    std::mt19937 random(42);
    QList<BabyTrackerEntry> entries;
    const QDateTime start(QDate(2025, 1, 1), QTime(6, 0), Qt::LocalTime);
    for (int i = 0; i < kEntries; ++i) {
        BabyTrackerEntry::Fields fields;
        fields.id = QStringLiteral("e%1").arg(i);
        fields.childId = QStringLiteral("c1");
        fields.type = i % 3 ? QStringLiteral("feeding") : QStringLiteral("note");
        fields.createdAt = Timestamp::fromDateTime(start.addSecs(i * 2700));
        fields.milkMl = 90 + i % 60;
        fields.note = QStringLiteral("entry %1 with a short note").arg(i);
        if (i % (kEntries / kPhotos) == 0) {
            const QString path = QDir(photoFolder).filePath(QStringLiteral("photo%1.jpg").arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            QByteArray bytes(kPhotoBytes, Qt::Uninitialized);
            for (char &c : bytes)
                c = char(random()); // as incompressible as a JPEG
            file.write(bytes);
            fields.imagePaths = { path };
        }
        entries.append(BabyTrackerEntry(fields));
    }
    return entries;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QList<BabyTrackerEntry> entries = makeEntries(dir.path());
    BabyTrackerExportService service;
    service.setExportDirectory(QDir(dir.path()).filePath(QStringLiteral("exports")));

    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
    });

    // The idle baseline first.
    QTimer::singleShot(3000, &app, &QCoreApplication::quit);
    sinceTick.start();
    ticker.start();
    app.exec();
    ticker.stop();
    const qint64 idleGapMs = longestGapMs;
    longestGapMs = 0;

    QElapsedTimer wall;
    wall.start();
    QFutureWatcher<TrackerExportResult> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &app, &QCoreApplication::quit);
    watcher.setFuture(service.exportZip(QStringLiteral("Mia"), entries));
    sinceTick.start();
    ticker.start();
    app.exec();
    ticker.stop();
    const qint64 workerMs = wall.elapsed();
    const TrackerExportResult result = watcher.result();
    if (!result.ok()) {
        std::printf("export failed: %s\n", qPrintable(result.error));
        return 1;
    }

    wall.restart();
    BabyTrackerExportService::run(QStringLiteral("Mia"), entries, QDateTime::currentDateTime(), service.exportDirectory());
    const qint64 inlineMs = wall.elapsed();

    std::printf("tracker export: %d entries, %d photos of %lld MB, archive %.1f MB\n", kEntries, kPhotos,
                qlonglong(kPhotoBytes >> 20), QFileInfo(result.filePath).size() / 1048576.0);
    std::printf("  on a worker: wall %lld ms, longest window stall %lld ms (goal: at most 50)\n", qlonglong(workerMs),
                qlonglong(longestGapMs));
    std::printf("  idle window thread for 3 s: longest gap %lld ms\n", qlonglong(idleGapMs));
    std::printf("  baseline on the window's thread: wall and stall %lld ms; stall ratio %.3f\n", qlonglong(inlineMs),
                inlineMs ? double(longestGapMs) / double(inlineMs) : 0.0);
    return 0;
}
