#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class AppState;
class StreamScreenState;

/**
 * What the headless camera tells the person at its terminal: what the camera screen shows a parent on this computer
 * (the connection label, the stream id and pairing code, each route with its link or the reason it cannot run), as
 * it changes. A part is printed again only when it has changed.
 *
 * The pairing code is printed because the camera screen shows it on this computer too; it goes to the terminal
 * only, never through the log.
 */
class CameraStationReport
{
public:
    using Print = std::function<void(const QString &lines)>;

    CameraStationReport(StreamScreenState &camera, const AppState &app, Print print);

private:
    void _update();
    QStringList _identityLines() const;
    QStringList _routeLines() const;
    void _printIfChanged(QStringList &shown, const QStringList &lines);

    StreamScreenState &_camera;
    const AppState &_app;
    Print _print;
    bool _startFinished = false;
    QStringList _shownQuality;
    QStringList _shownIdentity;
    QStringList _shownRoutes;
};
