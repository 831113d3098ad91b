/*
 * Gets the charge through a replaceable reader that level() calls afresh each time.
 */
#include "services/device/battery_status_service.h"

#include <QDir>
#include <QFile>

namespace {

QString readTrimmed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(64)).trimmed();
}

} // namespace

BatteryStatusService::BatteryStatusService()
{
#ifdef Q_OS_LINUX
    _reader = [] { return readPowerSupplyFolder(QStringLiteral("/sys/class/power_supply")); };
#else
    _reader = [] { return std::optional<int>(); };
#endif
}

std::optional<int> BatteryStatusService::level() const
{
    // An empty reader and one that throws both end as no level, so neither case reaches the
    // caller.
    try {
        return _reader ? _reader() : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<int> BatteryStatusService::readPowerSupplyFolder(const QString &folder)
{
    const QDir dir(folder);
    // Sorting by name keeps the choice steady: BAT0 is tried before BAT1.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (readTrimmed(dir.filePath(name + QStringLiteral("/type"))) != QLatin1String("Battery"))
            continue;
        bool ok = false;
        const int capacity = readTrimmed(dir.filePath(name + QStringLiteral("/capacity"))).toInt(&ok);
        // A missing capacity file reads as empty text, which fails toInt, so the search moves on
        // to the next battery, as it does for 101.
        if (ok && capacity >= 0 && capacity <= 100)
            return capacity;
    }
    return std::nullopt;
}
