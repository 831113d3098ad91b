#pragma once

#include <QObject>

// Every pairing input goes through one reader: what it accepts, what it yields, and what it refuses.
class TestPairingPayloadReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void acceptedInputs_data();
    void acceptedInputs();
    void refusedInputs_data();
    void refusedInputs();
    void fullPayloadKeepsUsableRoutesAsAlternatives();
    void compactDirectRouteGivesHotspotAndDistinctCandidates_data();
    void compactDirectRouteGivesHotspotAndDistinctCandidates();
    void manualFallbacksServeOnlyPayloadsWithoutServers();
    void linkQueryDecodesPlusAndEitherHexCase();
    void arbitraryInputNeverCrashesOrYieldsAnUnsafePairing();
    void deeplyNestedJsonIsRefused_data();
    void deeplyNestedJsonIsRefused();
};
