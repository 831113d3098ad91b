#include "peer_link.h"

#include "platform/media/camera_peer.h"
#include "platform/media/viewer_peer.h"

PeerLink::PeerLink(CameraPeer *camera, ViewerPeer *viewer, QObject *parent)
    : QObject(parent)
    , _camera(camera)
    , _viewer(viewer)
{
    connect(camera, &WebRtcPeer::localDescriptionCreated, viewer,
            [viewer](const QString &type, const QString &sdp) { viewer->setRemoteDescription(type, sdp); },
            Qt::QueuedConnection);
    connect(viewer, &WebRtcPeer::localDescriptionCreated, camera,
            [this, camera](const QString &type, const QString &sdp) {
                const QString answer = _answerHook ? _answerHook(sdp) : sdp;
                if (!answer.isNull())
                    camera->setRemoteDescription(type, answer);
            },
            Qt::QueuedConnection);
    connect(camera, &WebRtcPeer::localCandidateGathered, viewer,
            [viewer](const IceCandidate &candidate) { viewer->addRemoteCandidate(candidate); }, Qt::QueuedConnection);
    connect(viewer, &WebRtcPeer::localCandidateGathered, camera,
            [this, camera](const IceCandidate &candidate) {
                IceCandidate copy = candidate;
                if (_candidateHook)
                    _candidateHook(copy);
                camera->addRemoteCandidate(copy);
            },
            Qt::QueuedConnection);
    connect(camera, &WebRtcPeer::errorRaised, this, [this](const QString &error) { errors << error; });
}
