#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "services/monitoring/stream_statistics_snapshot.h"

/**
 * The rows of a statistics view: how much data the camera sends (or a viewer receives) per second, minute and
 * hour, for sound, video and both, as byte amounts ("97.7 KB/s"). Three groups of three rows; the first row of the
 * second and third group starts a new group (the view draws a divider above it).
 *
 * The camera screen state passes each new StreamStatisticsSnapshot to setStatistics(), the viewer's settings sheet
 * the receive rates when it opens; the values are rebuilt then. QML reaches it through that state (a ListView model with the roles label, value and startsGroup).
 * Lives on the UI thread.
 */
class StreamStatisticsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The camera screen owns its statistics")
    Q_PROPERTY(double audioKbps READ audioKbps NOTIFY statisticsChanged)
    Q_PROPERTY(double videoKbps READ videoKbps NOTIFY statisticsChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, StartsGroupRole };
    Q_ENUM(Role)

    static constexpr int kRowCount = 9;

    explicit StreamStatisticsModel(QObject *parent = nullptr);

    StreamStatisticsSnapshot statistics() const { return _statistics; }
    void setStatistics(const StreamStatisticsSnapshot &statistics);
    double audioKbps() const { return _statistics.audioKbps; }
    double videoKbps() const { return _statistics.videoKbps; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// An amount of bytes as "<x> <unit>", the unit one of B, KB, MB, GB, TB (steps of 1024). Not finite counts as 0,
    /// negative as its absolute value. No decimals in bytes or from 100 up, one from 10 up, else two.
    static QString byteText(double bytes);
    /// A rate in kbit/s as bytes per second, minute and hour: "97.7 KB/s", "5.72 MB/min", "343 MB/hour".
    static QString bitrateText(double kbps);
    static QString dataPerMinuteText(double kbps);
    static QString dataPerHourText(double kbps);

Q_SIGNALS:
    void statisticsChanged();

private:
    StreamStatisticsSnapshot _statistics;
};
