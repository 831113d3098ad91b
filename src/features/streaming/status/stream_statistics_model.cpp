/*
 * Serves the statistics as a fixed table of rows, each pairing a rate with a period, and formats a
 * value only when a view asks for it. A new snapshot replaces the stored one and signals the
 * change. data() then picks the row's rate in kbit/s and hands it to the text helpers, which
 * convert it to bytes per second, scale it to the period and choose a unit.
 */
#include "features/streaming/status/stream_statistics_model.h"

#include <array>
#include <cmath>

namespace {

enum class Rate { audio, video, total };
enum class Period { second, minute, hour };

struct Row
{
    const char *label;
    Rate rate;
    Period period;
};

// The order matters: data() starts a group at every third row, so the three rates of a period must
// stay together.
constexpr std::array<Row, StreamStatisticsModel::kRowCount> kRows{{
    {"Audio bitrate", Rate::audio, Period::second},
    {"Video bitrate", Rate::video, Period::second},
    {"Total bitrate", Rate::total, Period::second},
    {"Audio data/min", Rate::audio, Period::minute},
    {"Video data/min", Rate::video, Period::minute},
    {"Total data/min", Rate::total, Period::minute},
    {"Audio data/hour", Rate::audio, Period::hour},
    {"Video data/hour", Rate::video, Period::hour},
    {"Total data/hour", Rate::total, Period::hour},
}};

// kbit/s (1 kbit = 1000 bits) to bytes per second.
double bytesPerSecond(double kbps)
{
    return kbps * 1000.0 / 8.0;
}

} // namespace

StreamStatisticsModel::StreamStatisticsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void StreamStatisticsModel::setStatistics(const StreamStatisticsSnapshot &statistics)
{
    // An equal snapshot emits nothing, so views are not refreshed without a change.
    if (statistics == _statistics)
        return;
    _statistics = statistics;
    // Labels, groups and the row count are fixed, so announcing the value role is enough and no
    // model reset is needed.
    Q_EMIT dataChanged(index(0), index(kRowCount - 1), {ValueRole});
    Q_EMIT statisticsChanged();
}

int StreamStatisticsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kRowCount;
}

QVariant StreamStatisticsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= kRowCount)
        return {};
    const Row &row = kRows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return QString::fromLatin1(row.label);
    case ValueRole: {
        const double kbps = row.rate == Rate::audio ? _statistics.audioKbps
            : row.rate == Rate::video               ? _statistics.videoKbps
                                                    : _statistics.audioKbps + _statistics.videoKbps;
        switch (row.period) {
        case Period::second:
            return bitrateText(kbps);
        case Period::minute:
            return dataPerMinuteText(kbps);
        case Period::hour:
            return dataPerHourText(kbps);
        }
        return {};
    }
    case StartsGroupRole:
        // True for rows 3 and 6; row 0 has no group above it.
        return index.row() > 0 && index.row() % 3 == 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> StreamStatisticsModel::roleNames() const
{
    return {{LabelRole, "label"}, {ValueRole, "value"}, {StartsGroupRole, "startsGroup"}};
}

QString StreamStatisticsModel::byteText(double bytes)
{
    static constexpr std::array<const char *, 5> kUnits{"B", "KB", "MB", "GB", "TB"};
    double x = std::isfinite(bytes) ? std::abs(bytes) : 0.0;
    size_t unit = 0;
    // The second condition stops at TB, so still larger amounts stay in TB.
    while (x >= 1024.0 && unit + 1 < kUnits.size()) {
        x /= 1024.0;
        ++unit;
    }
    // For example, 800 kbit/s is 100000 bytes, which one division turns into 97.65625, shown with
    // one decimal as 97.7 KB.
    const int decimals = unit == 0 || x >= 100.0 ? 0 : x >= 10.0 ? 1 : 2;
    return QString::number(x, 'f', decimals) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

QString StreamStatisticsModel::bitrateText(double kbps)
{
    return byteText(bytesPerSecond(kbps)) + QStringLiteral("/s");
}

QString StreamStatisticsModel::dataPerMinuteText(double kbps)
{
    return byteText(bytesPerSecond(kbps) * 60.0) + QStringLiteral("/min");
}

QString StreamStatisticsModel::dataPerHourText(double kbps)
{
    return byteText(bytesPerSecond(kbps) * 3600.0) + QStringLiteral("/hour");
}
