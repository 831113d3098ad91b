#pragma once

#include <optional>
#include <set>

#include <QString>
#include <QStringList>

/**
 * Which viewer's talk-back the camera plays: of the viewers whose talk-back audio has arrived, the first to arrive
 * that is talking now. Only one is heard, since a second talker would be mixed over the first.
 */
class TalkBackChoice
{
public:
    /// The viewer's talk-back audio has arrived on its peer.
    void audioArrived(const QString &clientId);
    /// The viewer said it talks, or has stopped.
    void setTalking(const QString &clientId, bool talking);
    /// The viewer has gone: its peer is closed, so its audio has stopped with it. The heard one is chosen anew
    /// only by choose().
    void forget(const QString &clientId);
    /// Chooses the viewer to hear now; none when no viewer with audio talks.
    const std::optional<QString> &choose();

    const std::optional<QString> &heard() const { return _heard; }
    /// The viewers whose talk-back audio has arrived, in arrival order.
    const QStringList &streams() const { return _streams; }

private:
    QStringList _streams;
    std::set<QString> _talking;
    std::optional<QString> _heard;
};
