#pragma once

#include <functional>

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "features/recordings/capture_item.h"

/**
 * The rows the recordings library shows, one per capture file, with their display-ready texts. The screen's
 * state sets the rows after each listing or filter change and drops one at once when it is deleted.
 */
class CapturesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the recordings screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { PathRole = Qt::UserRole + 1, UrlRole, NameRole, IsVideoRole, SubtitleRole };
    using Subtitle = std::function<QString(const CaptureItem &)>;

    explicit CapturesModel(Subtitle subtitle, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<CaptureItem> &items() const { return _items; }
    void setItems(const QList<CaptureItem> &items);
    /// Removes the rows of `path`.
    void removePath(const QString &path);
    /// The subtitles follow a change of language.
    void refreshTexts();

Q_SIGNALS:
    void countChanged();

private:
    Subtitle _subtitle;
    QList<CaptureItem> _items;
};
