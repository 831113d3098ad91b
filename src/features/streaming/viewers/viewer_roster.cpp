/*
 * Spreads what is known of each viewer over an ordered record map and separate id sets, so the
 * yes/no questions are set lookups and forget has to clear each container.
 */
#include "features/streaming/viewers/viewer_roster.h"

void ViewerRoster::add(const QString &clientId, const ActiveViewerInfo &info, Reach reach)
{
    if (reach.lan)
        _lan.insert(clientId);
    // With both lan and watchDisplay set, the viewer goes into _lan only, so one add does not list
    // it twice.
    if (reach.watchDisplay && !reach.lan)
        _watch.insert(clientId);
    if (reach.direct)
        _direct.insert(clientId);
    _infos.insert(clientId, info);
}

void ViewerRoster::forget(const QString &clientId)
{
    _infos.remove(clientId);
    _lan.erase(clientId);
    _watch.erase(clientId);
    _direct.erase(clientId);
    _videoSenders.erase(clientId);
    _videoPaused.erase(clientId);
}

QList<ActiveViewerInfo> ViewerRoster::infos() const
{
    QList<ActiveViewerInfo> list;
    for (const auto &[clientId, info] : _infos)
        list.append(info);
    return list;
}

void ViewerRoster::setVideoPaused(const QString &clientId, bool paused)
{
    if (paused)
        _videoPaused.insert(clientId);
    else
        _videoPaused.erase(clientId);
}
