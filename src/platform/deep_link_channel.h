#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/platform_channel.h"

/**
 * The desktop's native side of the "velmora/deep_links" channel: "getInitialLink" answers the link the app was
 * started with (none when it had none), and every link a later start hands over reaches the method-call handler
 * as "onLink". Lives on the UI thread, for the whole run; main() makes it.
 *
 * A link that arrives while no handler is set (before the home screen exists, or after it went) is dropped, as a
 * native side whose listener is gone drops it. A new home screen may set its handler before the old one is gone
 * (they cross-fade), so each handler belongs to its owner and goes with it.
 */
class DeepLinkChannel : public QObject, public PlatformChannel
{
    Q_OBJECT
public:
    static constexpr const char *kChannelName = "velmora/deep_links";
    using MethodCallHandler = std::function<void(const QString &method, const nlohmann::ordered_json &argument)>;

    explicit DeepLinkChannel(QString initialLink = QString(), QObject *parent = nullptr);

    /// The app's one channel, when main() installed one (null in tests and tools that did not).
    static DeepLinkChannel *instance();
    static void setInstance(DeepLinkChannel *channel);

    QString name() const override { return QString::fromLatin1(kChannelName); }
    ChannelReply invoke(const QString &method, const nlohmann::ordered_json &arguments = nullptr) override;

    /// The handler of the links that arrive later, for as long as `owner` lives; it replaces any earlier one.
    void setMethodCallHandler(QObject *owner, MethodCallHandler handler);
    /// Removes the handler, when it is still `owner`'s.
    void releaseMethodCallHandler(QObject *owner);
    /// A link handed over by a later start of the app.
    void deliverLink(const QString &link);

Q_SIGNALS:
    /// A later start handed a link over (possibly empty): the app comes to the front.
    void linkDelivered();

private:
    QString _initialLink;
    QPointer<QObject> _handlerOwner;
    MethodCallHandler _handler;
};
