/*
 * Turns a text into a grid of dark and light modules with libqrencode and paints that grid scaled
 * to the item. Encoding happens only when the text changes; colour and margin changes just repaint
 * the stored grid. A `_size` of 0 marks that there is no code, and paint() then stops after the
 * background.
 */
#include "features/streaming/pairing_qr_tile_item.h"

#include <QPainter>

#include <qrencode.h>

PairingQrTileItem::PairingQrTileItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void PairingQrTileItem::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    // Encoding comes before the signal because `encoded` is also announced by textChanged and has
    // to be current when bindings read it.
    encode();
    Q_EMIT textChanged();
    update();
}

void PairingQrTileItem::setModuleColor(const QColor &color)
{
    if (color == _moduleColor)
        return;
    _moduleColor = color;
    Q_EMIT moduleColorChanged();
    update();
}

void PairingQrTileItem::setQuietModules(int modules)
{
    // Clamped before the comparison, so setting -3 while the margin is already 0 emits nothing.
    modules = std::max(0, modules);
    if (modules == _quietModules)
        return;
    _quietModules = modules;
    Q_EMIT quietModulesChanged();
    update();
}

void PairingQrTileItem::encode()
{
    // Cleared first, so an empty text or a failed encoding leaves no trace of the previous code.
    _size = 0;
    _modules.clear();
    if (_text.isEmpty())
        return;
    // Byte mode over the UTF-8 text, so names outside Latin-1 reach the reader unchanged.
    const QByteArray utf8 = _text.toUtf8();
    // Version 0 lets the library choose the smallest symbol that fits the data.
    QRcode *code = QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0,
        QR_ECLEVEL_L);
    if (!code)
        return;
    _size = code->width;
    _modules.resize(qsizetype(_size) * _size);
    // Only the lowest bit of each byte says dark or light; the library uses the higher bits for
    // other information about the module.
    for (int i = 0; i < _size * _size; ++i)
        _modules[i] = char(code->data[i] & 1);
    QRcode_free(code);
}

void PairingQrTileItem::paint(QPainter *painter)
{
    painter->fillRect(boundingRect(), Qt::white);
    if (_size == 0)
        return;
    // The margin counts on both sides: 21 modules with a margin of 2 give 25, so a 250 by 250 item
    // has modules of 10 and the first one starts at 20.
    const int total = _size + 2 * _quietModules;
    const double module = std::min(width(), height()) / total;
    painter->setPen(Qt::NoPen);
    painter->setBrush(_moduleColor);
    for (int row = 0; row < _size; ++row) {
        for (int column = 0; column < _size; ++column) {
            // Each square is 0.02 larger than its cell, so rounding leaves no thin white lines
            // between neighbouring dark modules.
            if (_modules[row * _size + column])
                painter->drawRect(QRectF((column + _quietModules) * module, (row + _quietModules) * module,
                    module + 0.02, module + 0.02));
        }
    }
}
