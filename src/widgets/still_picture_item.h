#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// An encoded still picture (PNG or any format Qt reads) stretched to fill the item exactly, with rounded corners.
class StillPictureItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit StillPictureItem(QQuickItem *parent = nullptr);

    QByteArray bytes() const { return _bytes; }
    void setBytes(const QByteArray &bytes);
    double radius() const { return _radius; }
    void setRadius(double radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void bytesChanged();
    void radiusChanged();

private:
    QByteArray _bytes;
    QImage _image;
    double _radius = 0;
};
