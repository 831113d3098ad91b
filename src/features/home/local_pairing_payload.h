#pragma once

#include <chrono>
#include <optional>

#include <QFuture>
#include <QString>
#include <QUrl>

#include "models/json_support.h"

/**
 * The pairing that a camera's LAN server gives on GET /api/pairing, rewritten to point at the base URL that
 * answered (the address the user typed reaches the camera, whatever address the camera believes it has).
 *
 * Three answers are understood: the camera's own, whose "payload" holds the pairing as JSON text; a pairing
 * object itself; and a bare {streamId, code} from another kind of server. A code the user typed fills in a
 * pairing that came without one (a camera gives its code only to a request that carries it).
 */
class LocalPairingPayload
{
public:
    static constexpr std::chrono::milliseconds kFetchDeadline { 2000 };
    /// Larger answers count as no answer: a pairing is a few hundred bytes.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

    /// Asks `candidate` and finishes with a pairing text, or nothing for any failure. Never fails itself.
    static QFuture<std::optional<QString>> load(const QUrl &candidate, const QString &code, const QString &method,
        std::chrono::milliseconds deadline = kFetchDeadline);

    /// The pairing text of one answer body from `candidate`, or nothing.
    static std::optional<QString> fromAnswer(
        const QByteArray &body, const QUrl &candidate, const QString &code, const QString &method);
    /// A pairing payload text with the typed code filled in and its addresses rewritten; nothing when it is not a
    /// pairing object or still has no code.
    static std::optional<QString> normalize(
        const QString &payload, const QUrl &candidate, const QString &code, const QString &method);
    /// Points every address of `object` at `candidate`, with one route of `method`.
    static void patchHost(Json &object, const QUrl &candidate, const QString &method);
};
