#pragma once

#include <QObject>

// The camera's pairing payloads as a viewer receives them, and the QR content chosen among them.
class TestPairingPayloadBuilder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void formsAreByteExact_data();
    void formsAreByteExact();
    void readerReadsBackEveryForm_data();
    void readerReadsBackEveryForm();
    void textsAreEscapedOnlyWhereNeeded();
    void blankDeviceNameAndRouterAreLeftOut();
    void customRouteWithEmptyPlaybackTemplate();
    void runningHotspotGivesItsOwnNetwork();
    void templatesFillEveryMarker_data();
    void templatesFillEveryMarker();
};
