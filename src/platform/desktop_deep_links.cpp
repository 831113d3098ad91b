/*
 * Joins the hand-over socket to the channel: a start either passes its argument on and gets null,
 * or becomes the receiver, decoding its own link and later ones alike.
 */
#include "platform/desktop_deep_links.h"

#include <QWindow>

#include "platform/deep_link_text.h"

std::unique_ptr<DesktopDeepLinks> DesktopDeepLinks::claim(const QString &argument)
{
    // Handed over as it was given; the running app decodes it as it decodes its own.
    if (LinkHandOver::handOver(argument))
        return nullptr;
    return std::unique_ptr<DesktopDeepLinks>(new DesktopDeepLinks(DeepLinkText::fromArgument(argument)));
}

DesktopDeepLinks::DesktopDeepLinks(const QString &initialLink)
    : _channel(initialLink)
{
    _handOver.listen();
    // The channel is the context object and is destroyed before _handOver, which ends this
    // connection while `this` is still whole.
    QObject::connect(&_handOver, &LinkHandOver::linkReceived, &_channel,
        [this](const QString &text) { _channel.deliverLink(DeepLinkText::fromArgument(text)); });
    DeepLinkChannel::setInstance(&_channel);
}

DesktopDeepLinks::~DesktopDeepLinks()
{
    DeepLinkChannel::setInstance(nullptr);
}

void DesktopDeepLinks::raiseOnLink(QWindow *window)
{
    if (!window)
        return;
    QObject::connect(&_channel, &DeepLinkChannel::linkDelivered, window, [window] {
        // Clears only the minimised bit, so a maximised window comes back maximised.
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
    });
}
