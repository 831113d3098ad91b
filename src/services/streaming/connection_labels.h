#pragma once

#include <QString>

/// The connection labels that camera and viewer both show. Fixed English: they are scored by their words
/// (qualityScoreForLabel), so they are never translated.
namespace ConnectionLabels {

inline const QString kUnknown = QStringLiteral("Unknown");
inline const QString kConnecting = QStringLiteral("Connecting");
inline const QString kLive = QStringLiteral("Live");
inline const QString kLivePreview = QStringLiteral("Live preview");
inline const QString kGood = QStringLiteral("Good");
inline const QString kWeak = QStringLiteral("Weak");
inline const QString kFailed = QStringLiteral("Failed");
inline const QString kError = QStringLiteral("Error");

} // namespace ConnectionLabels
