#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include "services/casting/baby_cast_result.h"
#include "services/casting/baby_cast_target.h"
#include "services/casting/cast_discovery_settings.h"

class CastSession;

/**
 * Finds Google Cast, AirPlay and DLNA devices on the local network and casts the camera's web viewer link to
 * Google Cast devices through the receiver application the build names. The camera screen owns one; everything
 * runs on its thread's event loop. Handlers are called from the event loop, never from inside the call that was
 * given them; a service destroyed first calls none.
 */
class BabyCastService : public QObject
{
    Q_OBJECT
public:
    using TargetsHandler = std::function<void(const BabyCastTargetList &)>;
    using ResultsHandler = std::function<void(const QList<BabyCastResult> &)>;

    /// With the receiver application id of the build (TAVRIN_CAST_APP_ID).
    explicit BabyCastService(QObject *parent = nullptr);
    BabyCastService(const QString &receiverAppId, QObject *parent = nullptr);
    ~BabyCastService() override;

    static QString buildReceiverAppId();
    QString receiverAppId() const { return _receiverAppId; }
    bool hasConfiguredReceiver() const;

    void setDiscoverySettings(const CastDiscoverySettings &settings) { _settings = settings; }
    /// How long a device may take to accept the connection, and a launched receiver to connect.
    void setReceiverLaunchTimeoutMs(int milliseconds) { _launchTimeoutMs = milliseconds; }

    /// Runs the three searches at once; `done` gets the targets de-duplicated and sorted by name.
    void discover(TargetsHandler done);
    /// Casts `url` to each target in turn; `done` gets one result per target, in the order given.
    void castToTargets(const BabyCastTargetList &targets, const QString &url, ResultsHandler done);
    /// Closes every open Cast session (errors ignored); `done` is called once all are closed.
    void stopAll(std::function<void()> done = {});

    int openSessionCount() const { return int(_sessions.size()); }

private:
    friend class TestCastDiscoveryRules;

    static QString _targetDedupeKey(const BabyCastTarget &target);
    static const BabyCastTarget &_preferTarget(const BabyCastTarget &kept, const BabyCastTarget &candidate);
    static BabyCastTargetList _dedupeTargets(const BabyCastTargetList &targets);
    /// Joins the searches' results (Google Cast, AirPlay, DLNA), removes duplicates, sorts by lower-cased name.
    static BabyCastTargetList _mergeTargets(
        const BabyCastTargetList &googleCast, const BabyCastTargetList &airPlay, const BabyCastTargetList &dlna);

    void _discoverMdnsTargets(BabyCastKind kind, bool video, const QString &serviceType,
        std::function<void(const BabyCastTargetList &)> done);
    void _discoverAirPlay(std::function<void(const BabyCastTargetList &)> done);
    void _discoverDlna(std::function<void(const BabyCastTargetList &)> done);

    void castNext(
        std::shared_ptr<QList<BabyCastResult>> results, BabyCastTargetList remaining, QString url, ResultsHandler done);
    void castToGoogleCast(const BabyCastTarget &target, const QString &url, std::function<void(BabyCastResult)> done);
    void _launchReceiver(CastSession *session, std::function<void(const std::optional<QString> &)> done);
    void awaitStep(CastSession *session, std::function<void()> start, void (CastSession::*signal)(),
        std::function<void()> onDone, std::function<void(const QString &)> onError);
    CastSession *takeSession(const QString &targetId);
    void closeSession(CastSession *session, std::function<void()> done);

    QString _receiverAppId;
    CastDiscoverySettings _settings;
    int _launchTimeoutMs = 12000;
    std::map<QString, CastSession *> _sessions;
};
