#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "features/viewer/status/camera_status_record.h"
#include "models/json_support.h"

/**
 * Reads one camera status message into the record the viewer keeps, key by key in a fixed order. A key of the
 * wrong JSON type ends the reading there: what was taken before it stays taken, nothing after it is, and the
 * reading says how far it came so that the screen runs only the steps it reached. JSON null counts as absent
 * (the camera writes every key, null ones too). Stateless.
 */
class CameraStatusReader
{
public:
    struct Reading
    {
        CameraStatusRecord record; ///< the previous record with what was taken over
        std::optional<QString> connectionLabel; ///< set once the quality label was taken
        bool qualitySampleDue = false; ///< the reading passed the point where the new label is scored
        bool telemetryTaken = false; ///< levels and thresholds were taken over
        bool complete = false; ///< every key was read: rebuild, show the error, evaluate alerts
        std::optional<QString> pendingError; ///< a new video error text for the snack bar
        std::optional<QString> abortedAtKey;
    };

    /// `stillFramePresent`: a still frame is shown, so "Connecting" and "Failed" read as "Live preview".
    static Reading read(const Json &status, const CameraStatusRecord &previous, bool stillFramePresent,
        const QDateTime &now);

    /// The cameras of a "cameras" value; `previous` when the value is not a list.
    static QList<CameraSummary> _parseCameraSummaries(const Json *value, const QList<CameraSummary> &previous);
    /// The viewers of a "viewerDetails" value, without those lacking a client id; `previous` when not a list.
    static QList<ActiveViewerInfo> _parseActiveViewers(const Json *value, const QList<ActiveViewerInfo> &previous);
};
