#pragma once

#include <QtGlobal>

#include <gst/video/video.h>

/**
 * The test camera's moving ball, drawn cheaply: the same picture, frame for frame, as videotestsrc's "ball" pattern
 * (a white disc of radius 20 on black, wandering on the same path), but painted onto videotestsrc's "black" pattern,
 * which copies one cached frame. videotestsrc draws and converts every line of every ball frame, a tenth of a core
 * at 720p24, more than the camera's whole idle work; this touches the disc's square of the luma plane only.
 */
namespace TestBall {

/// Paints frame number `frameNumber` (0 for the first) of the ball onto a black frame whose first plane is 8-bit
/// luma (I420, NV12, Y42B, Y444, GRAY8 and the like); false, leaving the frame as it is, for any other format.
bool paint(GstVideoFrame *frame, quint64 frameNumber);

/// Makes a live test camera source: videotestsrc's black pattern with the ball painted on each frame it sends.
/// Null when videotestsrc is missing.
GstElement *makeSource();

} // namespace TestBall
