#pragma once

#include <functional>

#include <QStringList>

#include "platform/platform_channel.h"

/// A channel whose native side answers with the given function; records the methods called.
class FakePlatformChannel : public PlatformChannel
{
public:
    using Answer = std::function<ChannelReply(const QString &method, const nlohmann::ordered_json &arguments)>;

    explicit FakePlatformChannel(Answer answer) : _answer(std::move(answer)) {}
    QString name() const override { return QStringLiteral("fake"); }
    ChannelReply invoke(const QString &method, const nlohmann::ordered_json &arguments) override
    {
        calls.append(method);
        return _answer(method, arguments);
    }

    QStringList calls;

private:
    Answer _answer;
};
