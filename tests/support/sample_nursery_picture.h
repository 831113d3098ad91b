#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

/// A made-up nursery still (wall gradient, floor, a window and a cot) as PNG bytes, so editor screenshots look like
/// a real picture of a room.
inline QByteArray sampleNurseryPicture()
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient wall(0, 0, 0, 720);
    wall.setColorAt(0, QColor(0x6d, 0x7f, 0x99));
    wall.setColorAt(1, QColor(0x3a, 0x40, 0x4f));
    p.fillRect(image.rect(), wall);
    p.fillRect(QRect(0, 560, 1280, 160), QColor(0x5a, 0x4a, 0x3c));
    p.fillRect(QRect(880, 90, 260, 200), QColor(0xc9, 0xdd, 0xee));
    p.setPen(QPen(QColor(0xee, 0xee, 0xee), 16));
    p.drawRect(QRect(880, 90, 260, 200));
    p.fillRect(QRect(300, 380, 520, 230), QColor(0xe8, 0xd8, 0xc0));
    for (int x = 320; x < 820; x += 45)
        p.fillRect(QRect(x, 330, 14, 230), QColor(0xd0, 0xb8, 0x96));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
