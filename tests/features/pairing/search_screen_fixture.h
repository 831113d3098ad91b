/*
 * Scripted discovery results for tests of the search screen: the screen gets discover() as its
 * search function, and the test then settles the latest search with answer() or fail(), using
 * cameras made by heardCamera(). Promises are kept in the order the searches began, and a search
 * must have started before it can be settled. Ids, payloads and times come from fixed values, so
 * the same arguments give the same camera.
 */
#pragma once

#include <QPromise>
#include <QtTest>

#include "features/pairing/local_stream_search_screen_state.h"
#include "services/local_network/discovery_error.h"

/// A stand-in for the LAN (the suite's own network must carry no discovery): each search is a promise the test
/// settles.
class ScriptedDiscovery
{
public:
    LocalStreamSearchScreenState::Discover discover()
    {
        return [this] {
            auto promise = std::make_shared<QPromise<QList<DiscoveredVelmoraStream>>>();
            promise->start();
            // Keeps the promise alive until the test settles it; a QPromise destroyed unfinished
            // cancels its future.
            _pending.append(promise);
            return promise->future();
        };
    }
    // Settled searches still count, since nothing leaves the list.
    int searches() const { return int(_pending.size()); }
    void answer(const QList<DiscoveredVelmoraStream> &found)
    {
        QVERIFY(!_pending.isEmpty());
        _pending.last()->addResult(found);
        _pending.last()->finish();
    }
    void fail(const QString &message)
    {
        QVERIFY(!_pending.isEmpty());
        _pending.last()->setException(std::make_exception_ptr(DiscoveryError(message)));
        _pending.last()->finish();
    }

private:
    QList<std::shared_ptr<QPromise<QList<DiscoveredVelmoraStream>>>> _pending;
};

inline QString cameraStreamId(int n)
{
    // With n = 1 the first group is 6b0c3c91.
    return QStringLiteral("%1-1f2a-4c3d-9e8f-0a1b2c3d4e5f").arg(0x6b0c3c90 + n, 8, 16, QLatin1Char('0'));
}

/// A camera as a beacon announces it, heard `secondsAgo` before a fixed moment.
inline DiscoveredVelmoraStream heardCamera(int n, int secondsAgo, const QString &serverHttp = QStringLiteral("http://10.213.7.1:8787"))
{
    const QString id = cameraStreamId(n);
    // An empty serverHttp stays empty in the returned camera, while its payload falls back to the
    // default address.
    const QString payload = QString::fromUtf8(R"({"type":"tavrin_stream","streamId":"%1","serverHttp":"%2",)"
                                              R"("serverWs":"ws://10.213.7.1:8787/ws","requiresPairingCode":true})")
                                .arg(id, serverHttp.isEmpty() ? QStringLiteral("http://10.213.7.1:8787") : serverHttp);
    const Timestamp moment = Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'000, false);
    return { id, QStringLiteral("Camera %1").arg(n), serverHttp, payload,
        Timestamp::fromMicrosecondsSinceEpoch(moment.microsecondsSinceEpoch() - secondsAgo * 1'000'000LL, false) };
}
