#pragma once

#include <QPointer>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "platform/file_share.h"

#include <QQuickItem>
class QQuickItemGrabResult;

/**
 * The share button of one chart card: renders the card to a PNG at the display's pixel ratio kept within 2..3 and
 * hands it, named after the chart's title and with the title as its text, to the screen's FileShare. One share
 * at a time per card; a card without a picture (not laid out, nothing rendered) shares nothing. The FileShare
 * belongs to the screen, so a share goes on when its card is gone; a gone card is simply not told.
 */
class ChartCardShare : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FileShare *fileShare READ fileShare WRITE setFileShare NOTIFY fileShareChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)

public:
    explicit ChartCardShare(QObject *parent = nullptr);

    FileShare *fileShare() const { return _fileShare; }
    void setFileShare(FileShare *share);
    bool sharing() const { return _sharing; }

    /// Lower case, each run of characters outside a-z and 0-9 one "_", one "_" cut at each end; "chart" if empty.
    static QString _safeFileName(const QString &title);
    static QString fileNameFor(const QString &title);
    static double pixelRatioFor(double devicePixelRatio);

    /// Renders `card` and offers it; ignored while a share of this card runs.
    Q_INVOKABLE void share(QQuickItem *card, const QString &title);

Q_SIGNALS:
    void fileShareChanged();
    void sharingChanged();

private:
    void setSharing(bool sharing);
    void offerImage(const QString &title);

    QPointer<FileShare> _fileShare;
    QSharedPointer<QQuickItemGrabResult> _grab;
    QMetaObject::Connection _finished;
    int _offerId = 0;
    bool _sharing = false;
};
