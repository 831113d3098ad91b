/*
 * Describes cameras for people and for status messages, from the device label and optional
 * metadata. Labels are reduced to plain words and searched for whole words that tell the facing or
 * the lens; metadata decides the facing first when it knows it, but the lens only when the label
 * says nothing. The label and details built from these go into the JSON summaries and the chooser
 * rows, which both walk the camera list in order. Positions are zero-based indexes in that list
 * and also serve as a fallback key into the metadata.
 */
#include "features/streaming/capture/camera_descriptions.h"

#include <algorithm>

#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

namespace {

/// Lower case, every run of other characters than a-z and 0-9 one blank, trimmed.
QString labelWords(const MediaDeviceInfo *device)
{
    // A null device gives no words, so no word rule matches it.
    if (!device)
        return QString();
    // "Back Ultra-Wide (0.5x)" becomes "back ultra wide 0 5x". Letters outside a-z turn into
    // blanks too, so a label in another script can end up empty.
    static const QRegularExpression kOther(QStringLiteral("[^a-z0-9]+"));
    return device->label.toLower().replace(kOther, QStringLiteral(" ")).trimmed();
}

/// A whole-word (or whole-phrase) match in the text of labelWords().
bool containsAnyWord(const QString &words, std::initializer_list<const char *> candidates)
{
    // The added blanks let the first and last word match like the others: "wide" is found in "back
    // wide" but not in "widescreen".
    const QString padded = QLatin1Char(' ') + words + QLatin1Char(' ');
    return std::any_of(candidates.begin(), candidates.end(), [&padded](const char *word) {
        return padded.contains(QLatin1Char(' ') + QLatin1String(word) + QLatin1Char(' '));
    });
}

/// The zoom mark 0.5x on the raw label (the word rules would split it at the point).
bool carriesHalfZoomMark(const MediaDeviceInfo *device)
{
    // The look-arounds keep the mark whole: "0.5x" matches, while "10.5x" and "0.5x2" do not.
    static const QRegularExpression kMark(QStringLiteral("(?<![0-9.])0\\.5x(?![a-z0-9])"));
    return device && kMark.match(device->label.toLower()).hasMatch();
}

} // namespace

std::optional<CameraMetadata> CameraDescriptions::metadataFor(
    const MediaDeviceInfo *device, const CameraMetadataMap &metadata, std::optional<int> position)
{
    if (!device)
        return std::nullopt;
    // An entry under the device's own id wins over one under its position.
    if (const auto found = metadata.constFind(device->deviceId); found != metadata.constEnd())
        return *found;
    // Position 2 looks up the key "2", so positions must count the cameras in the same order as
    // the metadata does.
    if (position) {
        if (const auto found = metadata.constFind(QString::number(*position)); found != metadata.constEnd())
            return *found;
    }
    return std::nullopt;
}

std::optional<bool> CameraDescriptions::looksSelfie(
    const MediaDeviceInfo *device, std::optional<int> position, const CameraMetadataMap &metadata)
{
    // A facing other than back, external or front decides nothing, and the label is asked instead.
    if (const std::optional<CameraMetadata> meta = metadataFor(device, metadata, position)) {
        if (meta->facing == QLatin1String("back") || meta->facing == QLatin1String("external"))
            return false;
        if (meta->facing == QLatin1String("front"))
            return true;
    }
    const QString words = labelWords(device);
    // A rear or lens word wins over a front word in the same label.
    if (containsAnyWord(words,
            { "back", "rear", "environment", "main", "wide", "ultra wide", "ultrawide", "tele", "telephoto", "macro",
                "zoom" }))
        return false;
    if (containsAnyWord(words, { "front", "user", "selfie" }))
        return true;
    // Unknown is kept for a missing device; a device whose label has none of these words counts as
    // not a selfie camera.
    if (!device)
        return std::nullopt;
    return false;
}

QString CameraDescriptions::facingLabel(
    const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata) const
{
    const std::optional<CameraMetadata> meta = metadataFor(device, metadata, position);
    // Tested first because looksSelfie() answers false for an external camera, which would then be
    // called a rear one.
    if (meta && meta->facing == QLatin1String("external"))
        return _text(QStringLiteral("cameraFacingExternal"));
    // Unknown counts as rear.
    if (looksSelfie(device, position, metadata).value_or(false))
        return _text(QStringLiteral("cameraFacingFront"));
    return _text(QStringLiteral("cameraFacingRear"));
}

QString CameraDescriptions::lensLabel(
    const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata) const
{
    const QString words = labelWords(device);
    // Must come before the plain "wide" test, as "ultra wide" also holds the whole word "wide".
    // The zoom mark is looked for in the raw label because labelWords() turns "0.5x" into "0 5x".
    if (containsAnyWord(words, { "ultra wide", "ultrawide" }) || carriesHalfZoomMark(device))
        return _text(QStringLiteral("cameraLensUltraWide"));
    if (containsAnyWord(words, { "wide" }))
        return _text(QStringLiteral("cameraLensWide"));
    if (containsAnyWord(words, { "tele", "telephoto", "zoom" }))
        return _text(QStringLiteral("cameraLensTelephoto"));
    if (containsAnyWord(words, { "macro" }))
        return _text(QStringLiteral("cameraLensMacro"));
    const std::optional<CameraMetadata> meta = metadataFor(device, metadata, position);
    // The focal length is used only for cameras known to face back; a front or external camera
    // gets no lens name from it.
    if (meta && meta->facing == QLatin1String("back")) {
        if (const std::optional<double> focal = meta->minFocalLength()) {
            // The shortest focal length decides: 2.2 is still ultra wide, 4.3 is the main lens,
            // and 6.0 is already telephoto.
            if (*focal <= 2.2)
                return _text(QStringLiteral("cameraLensUltraWide"));
            return _text(*focal < 6.0 ? QStringLiteral("cameraLensMain") : QStringLiteral("cameraLensTelephoto"));
        }
    }
    // Empty means the lens is unknown, and label() then leaves that part out.
    return QString();
}

QString CameraDescriptions::label(const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata) const
{
    QString text = facingLabel(device, position, metadata);
    const QString lens = lensLabel(device, position, metadata);
    if (!lens.isEmpty())
        text += QLatin1Char(' ') + lens;
    // The number shown counts from one, so position 0 reads as camera 1; it also tells apart
    // cameras with the same facing and lens.
    return text + QStringLiteral(" (") + _text(QStringLiteral("camera")) + QLatin1Char(' ')
        + QString::number(position + 1) + QLatin1Char(')');
}

QString CameraDescriptions::detailsLine(const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata)
{
    if (!device)
        return QString();
    // Parts that are unknown are left out, so a line may be as short as the ID alone. With
    // everything known it reads like "Back Camera | ID 0 | 90 deg | 4.3mm | multi-lens".
    QStringList parts;
    if (const QString raw = device->label.trimmed(); !raw.isEmpty())
        parts.append(raw);
    parts.append(QStringLiteral("ID ") + device->deviceId);
    if (const std::optional<CameraMetadata> meta = metadataFor(device, metadata, position)) {
        if (meta->sensorOrientation)
            parts.append(QString::number(*meta->sensorOrientation) + QStringLiteral(" deg"));
        if (const std::optional<double> focal = meta->minFocalLength())
            parts.append(QString::number(*focal, 'f', 1) + QStringLiteral("mm"));
        if (meta->multiLens)
            parts.append(QStringLiteral("multi-lens"));
    }
    return parts.join(QStringLiteral(" | "));
}

Json CameraDescriptions::statusSummaries(const QList<MediaDeviceInfo> &cameras, const CameraMetadataMap &metadata,
    const std::optional<QString> &selectedDeviceId) const
{
    // Made an array at once, so that no cameras gives an empty list and not null.
    Json list = Json::array();
    for (int position = 0; position < cameras.size(); ++position) {
        const MediaDeviceInfo *device = &cameras.at(position);
        const std::optional<CameraMetadata> meta = metadataFor(device, metadata, position);
        const std::optional<bool> selfie = looksSelfie(device, position, metadata);
        Json entry = Json::object();
        entry["deviceId"] = device->deviceId.toStdString();
        entry["label"] = label(device, position, metadata).toStdString();
        entry["rawLabel"] = device->label.toStdString();
        entry["details"] = detailsLine(device, position, metadata).toStdString();
        // Without metadata the facing is null, even when the label was enough to decide the selfie
        // value.
        entry["facing"] = meta ? Json(meta->facing.toStdString()) : Json(nullptr);
        entry["selfie"] = selfie ? Json(*selfie) : Json(nullptr);
        // With no selected device the comparison is false for every camera, so none is marked
        // current.
        entry["current"] = selectedDeviceId == device->deviceId;
        list.push_back(std::move(entry));
    }
    return list;
}

QVariantList CameraDescriptions::chooserRows(const QList<MediaDeviceInfo> &cameras, const CameraMetadataMap &metadata,
    const std::optional<QString> &selectedDeviceId) const
{
    QVariantList rows;
    for (int position = 0; position < cameras.size(); ++position) {
        const MediaDeviceInfo *device = &cameras.at(position);
        // An unknown selfie value becomes false here, whereas the JSON summaries can carry null.
        rows.append(QVariantMap {
            { QStringLiteral("deviceId"), device->deviceId },
            { QStringLiteral("label"), label(device, position, metadata) },
            { QStringLiteral("details"), detailsLine(device, position, metadata) },
            { QStringLiteral("selfie"), looksSelfie(device, position, metadata).value_or(false) },
            { QStringLiteral("current"), selectedDeviceId == device->deviceId },
        });
    }
    return rows;
}
