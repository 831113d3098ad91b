// Publishes the test-source camera to a WHIP server, for tests inside a test LAN host.
//   whip_publish_probe <publish url> <token> <publish ms>
// Prints JSON lines: {"event":"published","resource"} or {"event":"error","message"}, then {"event":"stopped"}.
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>

#include "models/json_support.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/media_runtime.h"
#include "services/connectivity/custom_whip_publisher.h"
#include "services/connectivity/whip_error.h"

namespace {

void print(const char *event, const char *key = nullptr, const QString &value = QString())
{
    Json line = Json::object();
    line["event"] = event;
    if (key)
        line[key] = value.toStdString();
    QTextStream(stdout) << dumpJson(line) << "\n" << Qt::flush;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: whip_publish_probe <publish url> <token> <publish ms>\n";
        return 64;
    }
    // Has to come before the capture starts, so that the start already finds the request.
    MediaRuntime::requestTestSource(true);
    CapturePipeline capture;
    if (!capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver")))) {
        print("error", "message", capture.errorString());
        return 2;
    }
    // Declared after capture and so destroyed before it, since start() is handed a pointer to
    // capture.
    CustomWhipPublisher publisher;
    QFutureWatcher<void> started;
    QFutureWatcher<void> stopped;
    QObject::connect(&stopped, &QFutureWatcherBase::finished, &app, [&] {
        print("stopped");
        app.exit(0);
    });
    QObject::connect(&started, &QFutureWatcherBase::finished, &app, [&] {
        try {
            // The future has finished, so this does not block; it rethrows an exception stored by
            // the start, which is how failure is told from success.
            started.future().waitForFinished();
        } catch (const WhipError &error) {
            print("error", "message", error.message());
            // A failed start ends the program with code 2 and prints no stopped line.
            app.exit(2);
            return;
        }
        print("published", "resource", publisher.resourceUrl().value_or(QUrl()).toString());
        // The publish time runs from the successful start, not from program start. Text that is no
        // number gives 0, so the stop then follows at once.
        QTimer::singleShot(args.at(3).toInt(), &app, [&] { stopped.setFuture(publisher.stop()); });
    });
    // Set after both handlers are connected, so that a future that finishes quickly is not missed.
    started.setFuture(publisher.start(args.at(2), &capture, QUrl(args.at(1))));
    return app.exec();
}
