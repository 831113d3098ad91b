#pragma once

#include <functional>
#include <optional>

#include <QString>

/**
 * The battery charge in percent (0..100), or none when there is no battery or reading it fails. On Linux the
 * reader looks at the power-supply class in sysfs (the folder is a constructor argument so tests can give their
 * own); other platforms report none until they get a reader of their own.
 */
class BatteryStatusService
{
public:
    using Reader = std::function<std::optional<int>()>;

    BatteryStatusService();
    explicit BatteryStatusService(Reader reader) : _reader(std::move(reader)) {}

    std::optional<int> level() const;

    /// Reads the first battery ("type" Battery with a "capacity") under a power-supply folder.
    static std::optional<int> readPowerSupplyFolder(const QString &folder);

private:
    Reader _reader;
};
