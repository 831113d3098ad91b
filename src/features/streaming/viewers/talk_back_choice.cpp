/*
 * Arrived audio and talking are recorded apart, so either may come first, and neither changes the
 * heard viewer until choose() runs.
 */
#include "features/streaming/viewers/talk_back_choice.h"

void TalkBackChoice::audioArrived(const QString &clientId)
{
    if (!_streams.contains(clientId))
        _streams.append(clientId);
}

void TalkBackChoice::setTalking(const QString &clientId, bool talking)
{
    if (talking)
        _talking.insert(clientId);
    else
        _talking.erase(clientId);
}

void TalkBackChoice::forget(const QString &clientId)
{
    _talking.erase(clientId);
    _streams.removeOne(clientId);
}

const std::optional<QString> &TalkBackChoice::choose()
{
    _heard.reset();
    // With A then B arrived, B alone talking is heard; once A talks too, A takes over.
    for (const QString &clientId : std::as_const(_streams)) {
        if (_talking.contains(clientId)) {
            _heard = clientId;
            break;
        }
    }
    return _heard;
}
