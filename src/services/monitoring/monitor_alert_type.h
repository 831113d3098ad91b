#pragma once

/// The kinds of alert the camera raises, in the order a sample's alerts are reported.
enum class MonitorAlertType { sound, motion, dangerZone, lowBattery, connectionWeak };
