#pragma once

#include <optional>

#include <QList>
#include <QMap>
#include <QString>

/// Facing, sensor orientation and lenses of one camera. No platform of this edition reports them.
struct CameraMetadata
{
    QString cameraId;
    QString facing; ///< "back", "front" or "external"
    std::optional<int> sensorOrientation;
    QList<double> focalLengths; ///< millimetres
    bool multiLens = false;

    std::optional<double> minFocalLength() const;
    bool operator==(const CameraMetadata &) const = default;
};

class CameraMetadataService
{
public:
    /// Camera id to metadata; always empty on the desktop.
    QMap<QString, CameraMetadata> metadataById() const { return {}; }
};
