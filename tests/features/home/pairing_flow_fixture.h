#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include "features/home/pairing_flows.h"
#include "support/loopback_http_server.h"

/// Everything a pairing flow shows, as the home view would receive it.
class FlowWatcher
{
public:
    explicit FlowWatcher(PairingFlows &flows)
    {
        QObject::connect(&flows, &PairingFlows::questionAsked, &flows,
            [this](PairingQuestion *question) { questions.append(question); });
        QObject::connect(&flows, &PairingFlows::loadingShown, &flows, [this](LoadingHandle *handle) {
            loadings.append(handle);
            QObject::connect(handle, &LoadingHandle::popRequested, handle, [this] { ++pops; });
            if (attachDialogs)
                handle->attach();
        });
        QObject::connect(&flows, &PairingFlows::snackRequested, &flows, [this](const QString &text) { snacks.append(text); });
        QObject::connect(&flows, &PairingFlows::viewerRequested, &flows,
            [this](const StreamHistoryItem &item, const QString &notice) {
                viewers.append(item);
                notices.append(notice);
            });
    }

    PairingQuestion *last() const { return questions.isEmpty() ? nullptr : questions.last().data(); }
    bool lastIs(PairingQuestion::Kind kind) const { return last() && last()->kind() == kind; }
    /// True once the newest connecting dialog's flow has let it go (its wait ended).
    bool loadingGone() const { return !loadings.isEmpty() && loadings.last().isNull(); }

    bool attachDialogs = true;
    QList<QPointer<PairingQuestion>> questions;
    QList<QPointer<LoadingHandle>> loadings;
    int pops = 0;
    QStringList snacks;
    QList<StreamHistoryItem> viewers;
    /// What each opened viewer was to show with it.
    QStringList notices;
};

/// An HTTP server that takes connections and answers each request after `delayMs`, or never (negative delay).
class SlowHttpServer : public QTcpServer
{
public:
    SlowHttpServer(int delayMs, QByteArray body)
        : _delayMs(delayMs)
        , _body(std::move(body))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                if (_delayMs < 0)
                    continue;
                QTimer::singleShot(_delayMs, socket, [this, socket] {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: "
                        + QByteArray::number(_body.size()) + "\r\n\r\n" + _body);
                    socket->disconnectFromHost();
                    ++answered;
                });
            }
        });
    }

    int connections = 0;
    int answered = 0;

private:
    int _delayMs;
    QByteArray _body;
};

inline QString uuidText(int n)
{
    return QStringLiteral("%1-1f2a-4c3d-9e8f-0a1b2c3d4e5f").arg(0x5b0c3c90 + n, 8, 16, QLatin1Char('0'));
}

/// The camera and the pairing code that the pairing tests pair with.
inline const QString kPairingStream = uuidText(1);
inline const QString kPairingCode = QStringLiteral("9d8c7b6a-5e4f-4a3b-8c2d-1e0f9a8b7c6d");

/// A stand-in server's JSON answer.
inline QHttpServerResponse jsonResponse(const Json &body,
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok)
{
    return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()), status);
}
