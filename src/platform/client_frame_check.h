#pragma once

#include <QtGlobal>

/**
 * Follows the frames a WebSocket client sends, byte by byte as they arrive, and finds the first one without the
 * mask bit: a client must mask every frame, and a server must close the connection on one that is not (RFC 6455,
 * 5.1). Qt's server side accepts such frames, so our servers check the raw stream themselves. It also tells how
 * far the stream may go on to the WebSocket layer: up to the end of the last whole frame, so that the layer never
 * sees a frame before its header has been checked, nor a part of one (a frame longer than kMaxHeldBytes goes on
 * as it comes, for the layer to refuse by its own size limit).
 */
class ClientFrameCheck
{
public:
    /// Above the longest frame our WebSocket servers take (a 65,536-character message in UTF-8), so that a peer
    /// makes a connection hold no more than this.
    static constexpr quint64 kMaxHeldBytes = 256 * 1024;

    /// Takes the next bytes of the stream. After a failure it takes nothing more.
    void feed(const char *data, qint64 size);
    bool failed() const { return _failed; }
    /// Stream position (bytes from the first fed) up to which the stream may go on; after a failure, where the
    /// unmasked frame began.
    qint64 releasable() const { return _releasable; }

private:
    enum class Part { FirstByte, SecondByte, Length, MaskKey, Payload };

    void lengthKnown();
    void frameDone();

    Part _part = Part::FirstByte;
    qint64 _position = 0;
    qint64 _frameStart = 0;
    qint64 _releasable = 0;
    int _lengthBytes = 0; // extended length bytes still to come
    int _maskBytes = 0;
    quint64 _length = 0; // payload length, then payload bytes still to come
    bool _passThrough = false;
    bool _failed = false;
};
