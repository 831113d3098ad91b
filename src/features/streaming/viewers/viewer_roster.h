#pragma once

#include <set>

#include <QList>
#include <QString>

#include "features/streaming/session/ordered_map.h"
#include "services/signaling/active_viewer_info.h"

/**
 * What the camera knows of each viewer it serves, from its admission until it leaves: what the viewers sheet and
 * the status show of it, how it is reached (the LAN server, a watch display over the relay, the direct route),
 * whether its peer carries the camera's video, and whether the viewer has paused that video. Viewers are kept in
 * the order they were admitted; one that joins again is forgotten first and comes last.
 */
class ViewerRoster
{
public:
    struct Reach
    {
        bool lan = false; ///< served by the LAN server
        bool watchDisplay = false; ///< a watch display reached over the relay (a watch on the LAN counts as LAN)
        bool direct = false; ///< on the direct route
    };

    void add(const QString &clientId, const ActiveViewerInfo &info, Reach reach);
    void forget(const QString &clientId);

    /// In admission order.
    QList<ActiveViewerInfo> infos() const;
    bool isLan(const QString &clientId) const { return _lan.contains(clientId); }
    const std::set<QString> &lanViewers() const { return _lan; }
    const std::set<QString> &watchViewers() const { return _watch; }
    /// Viewers on the LAN or on a watch display: the ones that may take still frames.
    bool anyLanOrWatch() const { return !_lan.empty() || !_watch.empty(); }
    bool anyDirect() const { return !_direct.empty(); }

    /// The viewer's peer was made while the camera had a picture, so it carries the video.
    void addVideoSender(const QString &clientId) { _videoSenders.insert(clientId); }
    bool sendsVideo(const QString &clientId) const { return _videoSenders.contains(clientId); }
    const std::set<QString> &videoSenders() const { return _videoSenders; }
    void setVideoPaused(const QString &clientId, bool paused);
    bool videoPaused(const QString &clientId) const { return _videoPaused.contains(clientId); }

private:
    OrderedMap<QString, ActiveViewerInfo> _infos;
    std::set<QString> _lan;
    std::set<QString> _watch;
    std::set<QString> _direct;
    std::set<QString> _videoSenders;
    std::set<QString> _videoPaused;
};
