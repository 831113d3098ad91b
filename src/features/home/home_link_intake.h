#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "features/app_lifecycle_state.h"
#include "features/home/pairing_flows.h"
#include "models/json_support.h"
#include "services/watch/watch_bridge_service.h"

class DeepLinkChannel;

/**
 * What reaches the home screen from outside the app: links (the one the app started with, and those handed over
 * later over "velmora/deep_links"), connected like a scanned code without a question, and a camera handed over
 * through the watch bridge, saved as it came and opened. Owned by the home screen, on the UI thread; once it is
 * gone, links that arrive are dropped.
 *
 * The start (start()) handles the initial link first and waits for its whole road, the connection flow and the
 * viewer it opens (until the home reports viewerClosed()); only then does it collect a waiting watch camera.
 * A restored window collects one again.
 */
class HomeLinkIntake : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PairingFlows *flows READ flows WRITE setFlows NOTIFY flowsChanged)

public:
    /// The app's deep-link channel (DeepLinkChannel::instance(), or none) and a watch bridge without a native side.
    explicit HomeLinkIntake(QObject *parent = nullptr);
    HomeLinkIntake(DeepLinkChannel *deepLinks, WatchBridgeService watchBridge, QObject *parent = nullptr);
    ~HomeLinkIntake() override;

    PairingFlows *flows() const { return _flows; }
    void setFlows(PairingFlows *flows);
    const QString &lastHandledLink() const { return _lastLink; }

    /// After the home's first frame: the initial link, then the waiting watch camera (startLinksHandled() once the
    /// link's road has ended and the watch camera was asked for). Runs once.
    Q_INVOKABLE void start();
    /// The viewer the home opened has closed.
    Q_INVOKABLE void viewerClosed();
    /// The window was minimised or hidden (`shown` false), or came back.
    Q_INVOKABLE void windowShownChanged(bool shown)
    {
        didChangeAppLifecycleState(shown ? AppLifecycleState::Resumed : AppLifecycleState::Hidden);
    }
    void didChangeAppLifecycleState(AppLifecycleState state);

    void _handleDeepLinkMethodCall(const QString &method, const Json &argument);
    void _handleInitialDeepLink(std::function<void()> done = {});
    void _handleIncomingDeepLink(const QString &text, std::function<void()> done = {});
    Q_INVOKABLE void _handlePendingWatchStream();

Q_SIGNALS:
    void flowsChanged();
    /// A link is about to connect: the home shows its Home tab and takes its first-run coach down, in one go.
    void homeTabRequested();
    /// The start's link and watch steps are done: the home's later start tasks may follow.
    void startLinksHandled();
    /// A camera from the watch was saved: the home opens the viewer on it.
    void viewerRequested(const StreamHistoryItem &item);

private:
    void _connectAndWait(const QString &link, std::function<void()> done);
    void _afterFlows(std::function<void()> done);

    QPointer<DeepLinkChannel> _deepLinks;
    WatchBridgeService _watchBridge;
    QPointer<PairingFlows> _flows;
    QString _lastLink;
    bool _started = false;
    bool _viewerOpened = false; ///< a flow the intake waits on opened a viewer
    std::function<void()> _whenViewerCloses;
};
