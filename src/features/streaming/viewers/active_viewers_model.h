#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QLocale>
#include <QtQml/qqmlregistration.h>

#include "models/timestamp.h"
#include "services/signaling/active_viewer_info.h"

/**
 * The viewers listed by the active-viewers sheet: a copy of the list given when the sheet opens, earliest start
 * first. It does not follow later joins and departures; the sheet shows who was watching when it was opened.
 */
class ActiveViewersModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the viewers to show")
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum Role { ClientIdRole = Qt::UserRole + 1, NameRole, DeviceTypeRole, StartedRole, IpAddressRole, PlatformRole };

    ActiveViewersModel(QList<ActiveViewerInfo> viewers, const QLocale &locale, bool use24HourClock,
        QObject *parent = nullptr);

    int count() const { return int(_viewers.size()); }
    const QList<ActiveViewerInfo> &viewers() const { return _viewers; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The start time in local time: the language's medium date ("Jan 5, 2025" in English) and the time of day,
    /// on a 24-hour clock when asked.
    static QString formatStarted(const Timestamp &time, const QLocale &locale, bool use24HourClock);

private:
    QList<ActiveViewerInfo> _viewers;
    QLocale _locale;
    bool _use24HourClock;
};
