/*
 * Walks the client's byte stream as a state machine, one frame part at a time, and keeps its state
 * between calls, so a frame may be split across feed() calls at any byte. The release position
 * normally moves only when a frame ends; for an oversized frame it follows the bytes as they come.
 */
#include "platform/client_frame_check.h"

void ClientFrameCheck::feed(const char *data, qint64 size)
{
    qint64 at = 0;
    while (at < size && !_failed) {
        const auto byte = quint8(data[at]);
        switch (_part) {
        case Part::FirstByte:
            _frameStart = _position;
            _part = Part::SecondByte;
            break;
        case Part::SecondByte:
            if (!(byte & 0x80)) {
                _failed = true;
                // The release position stops before this frame's first byte, so its header stays
                // held too.
                _releasable = _frameStart;
                return;
            }
            _length = byte & 0x7F;
            // 0xFE, for example, is the mask bit plus 126: two length bytes follow, and 0x00 0xC8
            // then give 200.
            _lengthBytes = _length == 126 ? 2 : _length == 127 ? 8 : 0;
            _maskBytes = 4;
            if (_lengthBytes > 0) {
                _length = 0;
                _part = Part::Length;
            } else {
                lengthKnown();
            }
            break;
        case Part::Length:
            _length = (_length << 8) | byte;
            if (--_lengthBytes == 0)
                lengthKnown();
            break;
        case Part::MaskKey:
            if (--_maskBytes == 0) {
                _part = Part::Payload;
                if (_length == 0) {
                    // The last key byte is counted before frameDone(), which would otherwise
                    // release an empty frame one byte short.
                    ++at;
                    ++_position;
                    frameDone();
                    continue;
                }
            }
            break;
        case Part::Payload: {
            const quint64 skip = qMin<quint64>(_length, quint64(size - at));
            at += qint64(skip);
            _position += qint64(skip);
            _length -= skip;
            if (_length == 0)
                frameDone();
            else if (_passThrough)
                _releasable = _position;
            continue;
        }
        }
        ++at;
        ++_position;
        if (_passThrough)
            _releasable = _position;
    }
}

void ClientFrameCheck::lengthKnown()
{
    _part = Part::MaskKey;
    _passThrough = _length > kMaxHeldBytes;
}

void ClientFrameCheck::frameDone()
{
    _part = Part::FirstByte;
    _passThrough = false;
    _releasable = _position;
}
