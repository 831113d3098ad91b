/*
 * Sends each request by its method name over one channel, with callForFlag() reducing the reply to
 * a plain true or false.
 */
#include "services/platform/background_mode_service.h"

// A null channel is replaced here, so callForFlag() can use the pointer unchecked.
BackgroundModeService::BackgroundModeService(std::shared_ptr<PlatformChannel> channel)
    : _channel(channel ? std::move(channel)
                       : std::make_shared<MissingPlatformChannel>(QString::fromLatin1(kChannelName)))
{
}

bool BackgroundModeService::enterPictureInPicture()
{
    return callForFlag("enterPictureInPicture");
}

bool BackgroundModeService::startStreamingForegroundService()
{
    return callForFlag("startStreamingForegroundService");
}

bool BackgroundModeService::stopStreamingForegroundService()
{
    return callForFlag("stopStreamingForegroundService");
}

bool BackgroundModeService::callForFlag(const char *method)
{
    const ChannelReply reply = _channel->invoke(QString::fromLatin1(method));
    // The type is tested first because get<bool>() throws on JSON that is not a boolean.
    return reply.status == ChannelReply::Status::Value && reply.value.is_boolean() && reply.value.get<bool>();
}
