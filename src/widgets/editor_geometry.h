#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include "models/stream_video_settings.h"

/// A point of a W x H picture box as fractions of the box, each clamped to 0..1 (a drag outside stays on the edge).
QPointF normalizedOffset(const QPointF &point, const QSizeF &size);

/**
 * The settings with the motion area spanned by a drag from `start` to `current` (normalised points): the corner
 * nearest the top left, sides at least 0.05, kept inside the picture by the record's own clamping.
 */
StreamVideoSettings motionAreaFromDrag(const StreamVideoSettings &settings, const QPointF &start,
                                       const QPointF &current);

/**
 * The square zone (equal fractions of width and height) drawn by a drag from `start` to `end`: the side is the larger
 * of the two distances, 0.05..1; the corner at the start stays fixed unless normalising moves the zone inside.
 */
StreamVideoZone squareFromDrag(const QPointF &start, const QPointF &end);

/// The index of the zone under a normalised point, trying the newest zone first (edges count); −1 when none.
int hitZoneIndex(const QList<StreamVideoZone> &zones, const QPointF &point);
