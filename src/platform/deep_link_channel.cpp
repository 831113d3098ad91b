/*
 * Keeps the start link for callers that ask and pushes later links to the current handler. The
 * channel pointer is a plain global that owns nothing, so whoever sets it must clear it before the
 * channel dies.
 */
#include "platform/deep_link_channel.h"

namespace {
DeepLinkChannel *g_instance = nullptr;
}

DeepLinkChannel::DeepLinkChannel(QString initialLink, QObject *parent)
    : QObject(parent)
    , _initialLink(std::move(initialLink))
{
}

DeepLinkChannel *DeepLinkChannel::instance()
{
    return g_instance;
}

void DeepLinkChannel::setInstance(DeepLinkChannel *channel)
{
    g_instance = channel;
}

ChannelReply DeepLinkChannel::invoke(const QString &method, const nlohmann::ordered_json &)
{
    if (method != QLatin1String("getInitialLink"))
        return ChannelReply::missing();
    if (_initialLink.isEmpty())
        return ChannelReply::answer(nullptr);
    // The link is not used up: asking again gives the same answer.
    return ChannelReply::answer(_initialLink.toStdString());
}

void DeepLinkChannel::setMethodCallHandler(QObject *owner, MethodCallHandler handler)
{
    _handlerOwner = owner;
    _handler = std::move(handler);
}

void DeepLinkChannel::releaseMethodCallHandler(QObject *owner)
{
    if (_handlerOwner == owner) {
        _handlerOwner = nullptr;
        _handler = nullptr;
    }
}

void DeepLinkChannel::deliverLink(const QString &link)
{
    // The QPointer turns null when the owner is destroyed, so a handler left behind is never
    // called.
    if (_handlerOwner && _handler)
        _handler(QStringLiteral("onLink"), link.toStdString());
    Q_EMIT linkDelivered();
}
