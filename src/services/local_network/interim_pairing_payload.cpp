/*
 * Chooses one route, then writes its addresses with the session's identity as one flat JSON
 * object. firstRoute leaves out what a route lacks, and build decides whether that gap becomes
 * null or no key.
 */
#include "services/local_network/interim_pairing_payload.h"

#include "models/json_support.h"

namespace {

Json text(const QString &value)
{
    return toStdString(value);
}

// The first listed route's addresses, or the session's cloud addresses when no route is listed.
Json firstRoute(const InterimPairingPayload::Inputs &in)
{
    Json route = Json::object();
    const bool cloudFirst = in.cloudStreaming;
    // At most one flag is true. With cloud off, the local switch on but no LAN addresses, lanFirst
    // is false, so an enabled custom route is taken.
    const bool lanFirst = !cloudFirst && in.lan && (in.localNetworkStreaming || in.directConnectionStreaming);
    const bool customFirst = !cloudFirst && !lanFirst && in.customServerRoute;
    if (lanFirst) {
        route["serverHttp"] = text(in.lan->serverHttp);
        route["serverWs"] = text(in.lan->serverWs);
        route["web"] = text(in.lan->webUrl);
    } else if (customFirst) {
        route["web"] = text(in.customPlaybackUrl); // a custom route has no signalling addresses
    } else {
        route["serverHttp"] = text(in.serverHttp);
        route["serverWs"] = text(in.serverWs);
        // This branch also serves the case of no listed route, where routerHttp is left out even
        // if set.
        if (cloudFirst && in.routerHttp)
            route["routerHttp"] = text(*in.routerHttp);
        route["web"] = text(in.webUrl);
    }
    return route;
}

Json member(const Json &object, const char *key)
{
    auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

} // namespace

QString InterimPairingPayload::build(const Inputs &in)
{
    const Json route = firstRoute(in);
    Json payload = Json::object();
    payload["type"] = "tavrin_stream";
    payload["version"] = 3;
    payload["streamId"] = text(in.streamId);
    payload["code"] = text(in.code);
    // A custom route holds only web, so both server addresses come out as null.
    payload["serverHttp"] = member(route, "serverHttp");
    payload["serverWs"] = member(route, "serverWs");
    if (route.contains("routerHttp"))
        payload["routerHttp"] = route["routerHttp"];
    payload["childId"] = text(in.childId);
    payload["childName"] = text(in.childName);
    payload["web"] = member(route, "web");
    return dumpJson(payload);
}
