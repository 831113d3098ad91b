#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class CameraPeer;
class ViewerPeer;
struct IceCandidate;

/**
 * Signalling between a camera peer and a viewer peer in one process: descriptions and candidates are passed
 * directly, each through the event loop as a relay would. A hook may rewrite (or drop, by returning an empty text)
 * the viewer's answer before the camera gets it, and candidates may be rewritten the same way.
 */
class PeerLink : public QObject
{
    Q_OBJECT
public:
    using AnswerHook = std::function<QString(const QString &answer)>;
    using CandidateHook = std::function<void(IceCandidate &candidate)>;

    PeerLink(CameraPeer *camera, ViewerPeer *viewer, QObject *parent = nullptr);

    void setAnswerHook(AnswerHook hook) { _answerHook = std::move(hook); }
    void setViewerCandidateHook(CandidateHook hook) { _candidateHook = std::move(hook); }

    QStringList errors;

private:
    CameraPeer *_camera;
    ViewerPeer *_viewer;
    AnswerHook _answerHook;
    CandidateHook _candidateHook;
};
