#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

#include "models/json_support.h"
#include "platform/media/media_device_info.h"
#include "services/device/camera_metadata_service.h"

/**
 * How the camera station names its cameras: the facing and the lens guessed from the platform's metadata, else from
 * whole words of the device label ("Rear Wide (Camera 2)"), the chooser's details line, and the camera list that a
 * status carries. A rear or lens word wins over a front word in the same label.
 *
 * Reads only what it is given and the texts of the current language; positions count from 0.
 */
class CameraDescriptions
{
public:
    using CameraMetadataMap = QMap<QString, CameraMetadata>;
    using TextLookup = std::function<QString(const QString &key)>;

    explicit CameraDescriptions(TextLookup text)
        : _text(std::move(text))
    {
    }

    static std::optional<CameraMetadata> metadataFor(
        const MediaDeviceInfo *device, const CameraMetadataMap &metadata, std::optional<int> position);
    /// None only without a device and without a word that decides.
    static std::optional<bool> looksSelfie(
        const MediaDeviceInfo *device, std::optional<int> position, const CameraMetadataMap &metadata);
    QString facingLabel(const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata) const;
    QString lensLabel(const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata) const;
    QString label(const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata) const;
    static QString detailsLine(const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata);

    /// One entry per camera in the given order: deviceId, label, rawLabel, details, facing, selfie, current.
    Json statusSummaries(const QList<MediaDeviceInfo> &cameras, const CameraMetadataMap &metadata,
        const std::optional<QString> &selectedDeviceId) const;
    /// The chooser's rows: maps of deviceId, label, details, selfie and current.
    QVariantList chooserRows(const QList<MediaDeviceInfo> &cameras, const CameraMetadataMap &metadata,
        const std::optional<QString> &selectedDeviceId) const;

private:
    TextLookup _text;
};
