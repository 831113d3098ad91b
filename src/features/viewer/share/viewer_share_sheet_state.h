#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "models/stream_history_item.h"

/**
 * The viewer's share sheet: on opening it encodes the saved camera's share payload once (the QR code shows that
 * text) and its web link; the share button puts the share text on the clipboard, which on a desktop stands in for
 * the system's share sheet. Closing the sheet changes nothing.
 */
class ViewerShareSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer screen's state")
    Q_PROPERTY(QString payloadText READ payloadText NOTIFY opened)
    Q_PROPERTY(QString webUrl READ webUrl CONSTANT)

public:
    ViewerShareSheetState(StreamHistoryItem item, QObject *parent = nullptr);

    const QString &payloadText() const { return _payloadText; }
    QString webUrl() const;
    /// The text the share button hands on.
    QString shareText() const;

    /// The sheet opens: the payload is encoded now, so the QR code stays the same while the sheet is shown.
    Q_INVOKABLE void open();
    /// The share button: the share text goes to the clipboard; then shared() for the snack bar.
    Q_INVOKABLE void share();

Q_SIGNALS:
    void opened();
    void shared();

private:
    StreamHistoryItem _item;
    QString _payloadText;
};
