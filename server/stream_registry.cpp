/*
 * Keeps, in memory, one record per stream id and answers who may use it. claim creates a record or
 * checks its code, admitsOwner and admitsViewer test a code or token without changing anything,
 * and the event and token methods work on the same record. They do no admission check of their
 * own, so that has to come before them.
 */
#include "stream_registry.h"

#include <QRegularExpression>

#include "models/uuid.h"

namespace {

// Compares secrets in time independent of where they differ.
bool sameSecret(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    // Each differing byte leaves bits set that later bytes cannot clear: 'a' against 'c' gives 2,
    // so the result stays nonzero.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        difference |= static_cast<unsigned char>(x[i] ^ y[i]);
    return difference == 0;
}

} // namespace

bool StreamRegistry::isValidStreamId(const QString &streamId)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
    return pattern.match(streamId).hasMatch();
}

StreamRegistry::Claim StreamRegistry::claim(const QString &streamId, const QString &code, const Json &metadata)
{
    auto it = _streams.find(streamId);
    if (it == _streams.end()) {
        // Only new streams count against the limit; a known stream can still be claimed when the
        // registry is full.
        if (_streams.size() >= kMaxStreams)
            return Claim::Full;
        Stream stream;
        stream.code = code;
        it = _streams.insert(streamId, stream);
    } else if (!sameSecret(it->code, code)) {
        return Claim::WrongCode;
    }
    // An empty object also replaces the kept metadata; only a value that is not an object leaves
    // it alone.
    if (metadata.is_object())
        it->metadata = metadata;
    return Claim::Accepted;
}

bool StreamRegistry::admitsOwner(const QString &streamId, const QString &code) const
{
    auto it = _streams.constFind(streamId);
    // An empty code is refused even if the stored one is empty, as it is in a record made by
    // appendEvent or issueWatchToken.
    return it != _streams.constEnd() && !code.isEmpty() && sameSecret(it->code, code);
}

bool StreamRegistry::admitsViewer(const QString &streamId, const QString &codeOrToken) const
{
    if (admitsOwner(streamId, codeOrToken))
        return true;
    auto it = _streams.constFind(streamId);
    if (it == _streams.constEnd() || codeOrToken.isEmpty())
        return false;
    const Timestamp now = Timestamp::nowUtc();
    for (const auto &[token, expiresAt] : it->tokens) {
        // A token stops working at the exact moment of its expiry.
        if (sameSecret(token, codeOrToken) && now < expiresAt)
            return true;
    }
    return false;
}

Json StreamRegistry::metadata(const QString &streamId) const
{
    auto it = _streams.constFind(streamId);
    return it == _streams.constEnd() ? Json::object() : it->metadata;
}

Json StreamRegistry::appendEvent(const QString &streamId, const QString &type, const Json &data)
{
    // The subscript creates a missing stream with an empty code, which claim would then hold
    // against any other code, so the id should already be claimed.
    Stream &stream = _streams[streamId];
    Json entry = Json::object();
    entry["id"] = stream.nextEventId++;
    entry["streamId"] = toStdString(streamId);
    entry["type"] = toStdString(type);
    entry["data"] = data.is_object() ? data : Json::object();
    entry["createdAt"] = toStdString(Timestamp::nowUtc().toIsoString());
    stream.events.prepend(entry);
    // Ids keep rising as entries drop out: event 201 pushes out event 1.
    while (stream.events.size() > kMaxEventsKept)
        stream.events.removeLast();
    return entry;
}

Json StreamRegistry::events(const QString &streamId) const
{
    Json list = Json::array();
    auto it = _streams.constFind(streamId);
    if (it == _streams.constEnd())
        return list;
    for (qsizetype i = 0; i < it->events.size() && i < kMaxEventsAnswered; ++i)
        list.push_back(it->events.at(i));
    return list;
}

std::pair<QString, Timestamp> StreamRegistry::issueWatchToken(const QString &streamId)
{
    Stream &stream = _streams[streamId];
    const Timestamp now = Timestamp::nowUtc();
    // Expired tokens go first, so a live one is dropped, oldest first, only when 32 live ones
    // remain.
    stream.tokens.removeIf([&now](const auto &token) { return !(now < token.second); });
    while (stream.tokens.size() >= kMaxTokensPerStream)
        stream.tokens.removeFirst();
    std::pair<QString, Timestamp> token { newUuidV4(), now.addMilliseconds(kWatchTokenLifetimeSeconds * 1000) };
    stream.tokens.append(token);
    return token;
}
