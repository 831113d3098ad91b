#pragma once

#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QHash>
#include <QNetworkDatagram>
#include <QObject>

#include "services/casting/baby_cast_target.h"
#include "services/casting/cast_discovery_settings.h"

class QNetworkAccessManager;
class QTimer;
class QUdpSocket;

/**
 * One SSDP search for media renderers: a single M-SEARCH, then each answer in turn, with the device's friendly
 * name read from the description at its LOCATION before the next answer is handled. Never fails: errors end the
 * search with the targets found so far, in first-seen order. Owned by BabyCastService for one search.
 */
class DlnaTargetSearch : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const BabyCastTargetList &)>;

    explicit DlnaTargetSearch(const CastDiscoverySettings &settings, QObject *parent = nullptr);

    void run(Done done);

    /// The M-SEARCH request for media renderers, as sent.
    static QByteArray searchRequest();

    /// The largest device description read; a bigger one is treated as unreadable.
    static constexpr qint64 kMaxDescriptionBytes = 1024 * 1024;

private:
    friend class TestCastDiscoveryRules;

    /// Header lines of an SSDP answer: names trimmed and lower-cased, values trimmed, later ones win.
    static QHash<QString, QString> _parseSsdpHeaders(const QString &text);
    /// True for a search answer: an HTTP status line with 200 first.
    static bool isSearchAnswer(const QByteArray &datagram);
    /// The first <friendlyName> element's text in a device description, trimmed.
    static std::optional<QString> friendlyNameIn(const QString &description);

    void readDatagrams();
    void handleNext();
    void handleAnswer(const QNetworkDatagram &datagram);
    void _friendlyName(const std::optional<QString> &location, std::function<void(std::optional<QString>)> then);
    void finish();

    CastDiscoverySettings _settings;
    Done _done;
    QUdpSocket *_socket = nullptr;
    QTimer *_quietTimer = nullptr;
    QNetworkAccessManager *_network = nullptr;
    QElapsedTimer _sinceSent;
    QList<QNetworkDatagram> _pending;
    bool _busy = false;
    bool _quietEnded = false;
    BabyCastTargetList _targets;
};
