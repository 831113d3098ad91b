#pragma once

#include <memory>

#include <QString>

#include "platform/deep_link_channel.h"
#include "platform/link_hand_over.h"

class QWindow;

/**
 * The desktop's deep links for one run of the app: the first start of a user's app claims the hand-over socket
 * and serves "velmora/deep_links" (installed as DeepLinkChannel::instance() while it lives); a later start hands
 * its link to that app instead. main() makes it, before the UI.
 */
class DesktopDeepLinks
{
public:
    /// `argument`: the command line's link as given (a velmora: link is decoded here). Null when a running app
    /// took the link: this start then ends.
    static std::unique_ptr<DesktopDeepLinks> claim(const QString &argument);
    ~DesktopDeepLinks();

    /// Each link handed over brings `window` up: restored when minimised, raised and activated.
    void raiseOnLink(QWindow *window);
    /// The socket this run takes links on (empty when it could not make one).
    QString handOverPath() const { return _handOver.serverPath(); }

private:
    explicit DesktopDeepLinks(const QString &initialLink);

    LinkHandOver _handOver;
    DeepLinkChannel _channel;
};
