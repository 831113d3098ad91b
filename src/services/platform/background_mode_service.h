#pragma once

#include <memory>

#include "platform/platform_channel.h"

/**
 * Picture-in-picture and the streaming foreground service, over the "tavrin/background" channel. Each call gives
 * the native side's flag; a null answer, a platform error and a missing native side all give false (this
 * desktop edition has no native side, so every call gives false). A failure of the channel itself reaches the
 * caller.
 */
class BackgroundModeService
{
public:
    static constexpr const char *kChannelName = "tavrin/background";

    /// Uses the given channel; by default the desktop's, whose native side is missing.
    explicit BackgroundModeService(std::shared_ptr<PlatformChannel> channel = nullptr);

    bool enterPictureInPicture();
    bool startStreamingForegroundService();
    bool stopStreamingForegroundService();

private:
    bool callForFlag(const char *method);

    std::shared_ptr<PlatformChannel> _channel;
};
