#pragma once

#include <QString>

#include <optional>

/// One ICE candidate as signalling carries it: {"candidate", "sdpMid", "sdpMLineIndex"}.
struct IceCandidate
{
    QString candidate; ///< "candidate:..." text; empty marks the end of candidates
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;

    bool operator==(const IceCandidate &other) const = default;
};
