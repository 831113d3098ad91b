#pragma once

#include <memory>
#include <stdexcept>

#include <QString>

#include <nlohmann/json.hpp>

/**
 * A named method channel to native code outside this program (picture-in-picture, the foreground service, the
 * watch bridge). A call answers with a value (JSON, possibly null), reports that the native side has no
 * implementation, or reports a platform error raised by the native side; any other failure is thrown as
 * PlatformChannelError. Each service decides what these mean for its callers.
 */
struct ChannelReply
{
    enum class Status { Value, MissingImplementation, PlatformError };

    Status status = Status::MissingImplementation;
    nlohmann::ordered_json value; ///< the answer when status is Value (null for a null answer)
    QString message;              ///< the native side's message of a PlatformError

    static ChannelReply answer(nlohmann::ordered_json value) { return {Status::Value, std::move(value), {}}; }
    static ChannelReply missing() { return {Status::MissingImplementation, nullptr, {}}; }
    static ChannelReply platformError(QString message) { return {Status::PlatformError, nullptr, std::move(message)}; }
};

/// A failure of the channel itself (not one reported by the native side).
class PlatformChannelError : public std::runtime_error
{
public:
    explicit PlatformChannelError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class PlatformChannel
{
public:
    virtual ~PlatformChannel() = default;
    virtual QString name() const = 0;
    virtual ChannelReply invoke(const QString &method, const nlohmann::ordered_json &arguments = nullptr) = 0;
};

/// The channel of a platform whose native side is missing: every call reports a missing implementation. This is
/// what the desktop editions have for "tavrin/background" and "tavrin/watch_bridge".
class MissingPlatformChannel : public PlatformChannel
{
public:
    explicit MissingPlatformChannel(QString name) : _name(std::move(name)) {}
    QString name() const override { return _name; }
    ChannelReply invoke(const QString &, const nlohmann::ordered_json &) override { return ChannelReply::missing(); }

private:
    QString _name;
};
