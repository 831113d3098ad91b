#pragma once

#include <QObject>

// The QR content survives a real QR encoder and decoder unchanged, UTF-8 names included.
class TestPairingQr : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void qrContentDecodesBackToTheSameText_data();
    void qrContentDecodesBackToTheSameText();
};
