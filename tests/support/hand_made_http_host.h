#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

/**
 * An HTTP host on 127.0.0.1 written by hand, for clients that must survive a bad one: it reads each request's head
 * and then answers as its mode says, on a raw socket. It counts the connections it was given, how many were open at
 * once at most, and what it wrote, and keeps each request's first line.
 */
class HandMadeHttpHost : public QObject
{
    Q_OBJECT

public:
    enum class Mode {
        Silent, ///< never answers
        Flood, ///< 200 with a Content-Length of 100 MiB, written as fast as the client reads
        EndlessFlood, ///< 200 chunked without end, as fast as the client reads
        Trickle, ///< 200 chunked without end, one byte every 20 ms
        Frame, ///< 200 with the frame body and its stream-time header
        Held, ///< keeps each request waiting until answerHeld()
    };

    explicit HandMadeHttpHost(QObject *parent = nullptr);

    quint16 port() const { return _server.serverPort(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    void setMode(Mode mode) { _mode = mode; }
    void setFrame(const QByteArray &body, qint64 streamTime)
    {
        _frame = body;
        _streamTime = streamTime;
    }

    int connections() const { return _connections; }
    int openNow() const { return _open; }
    int mostOpenAtOnce() const { return _mostOpen; }
    qint64 mostWrittenToOne() const { return _mostWritten; }
    const QList<QByteArray> &requestLines() const { return _requestLines; }
    /// The requests held so far (Held mode), answered ones included, in the order they came.
    int held() const { return int(_held.size()); }
    /// Answers the held request of that number with 200 and a JSON body, and closes its connection.
    void answerHeld(int index, const QByteArray &json);

    static constexpr qint64 kFloodBytes = 100LL * 1024 * 1024;

private:
    void _accept();
    void _answer(QTcpSocket *socket);
    void _feed(QTcpSocket *socket);

    QTcpServer _server;
    Mode _mode = Mode::Silent;
    QByteArray _frame;
    qint64 _streamTime = 0;
    int _connections = 0;
    int _open = 0;
    int _mostOpen = 0;
    qint64 _mostWritten = 0;
    QList<QByteArray> _requestLines;
    QList<QPointer<QTcpSocket>> _held;
};
