#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "features/streaming/sheets/pairing_share.h"
#include "features/streaming/sheets/pairing_view.h"

/**
 * The pairing sheet and its stream details dialog: the QR content, the stream id, the pairing code and the links,
 * with copy and share actions. Re-reads the camera's pairing whenever the camera screen changes, so the QR always
 * shows the routes as they are.
 */
class PairingSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the camera screen")
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(QString streamId READ streamId NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QString webUrl READ webUrl NOTIFY changed)
    Q_PROPERTY(QString qrContent READ qrContent NOTIFY changed)
    Q_PROPERTY(QString preferredWebUrl READ preferredWebUrl NOTIFY changed)
    Q_PROPERTY(QString lanWebUrl READ lanWebUrl NOTIFY changed)
    Q_PROPERTY(PairingShare *pairingShare READ pairingShare CONSTANT)

public:
    static constexpr qreal kMinQrSize = 220;
    static constexpr qreal kMaxQrSize = 520;

    /// `share` stays owned by the caller and must outlive the sheet.
    PairingSheetState(PairingShare::ViewSource source, PairingShare *share, PairingShare::TextLookup text,
        QObject *parent = nullptr);

    bool hasSession() const { return _view.has_value(); }
    QString streamId() const { return _view ? _view->streamId : QString(); }
    QString code() const { return _view ? _view->code : QString(); }
    QString webUrl() const { return _view ? _view->webUrl : QString(); }
    QString qrContent() const { return _view ? _view->qrContent : QString(); }
    QString preferredWebUrl() const { return _view ? _view->preferredWebUrl : QString(); }
    QString lanWebUrl() const { return _view ? _view->lanWebUrl.value_or(QString()) : QString(); }
    PairingShare *pairingShare() const { return _share; }

    /// The side of the sheet's QR in a space of `width` by `height`: its shorter side, kept scannable and modest.
    Q_INVOKABLE static qreal qrSizeFor(qreal width, qreal height);

    /// The details dialog's rows, in order, each {label, value}: stream id, pairing code, web link and, while the
    /// LAN server runs, its viewer link.
    Q_INVOKABLE QVariantList detailRows() const;
    /// The same; `language` only lets a QML binding follow a change of language.
    Q_INVOKABLE QVariantList detailRows(const QString &language) const { Q_UNUSED(language); return detailRows(); }

    /// Puts the preferred link on the clipboard.
    Q_INVOKABLE void copyLink() { copyValue(preferredWebUrl()); }
    /// Puts `value` on the clipboard and asks for the "copied" note.
    Q_INVOKABLE void copyValue(const QString &value);
    Q_INVOKABLE void share() { _share->share(); }

public Q_SLOTS:
    /// Re-reads the camera's pairing.
    void refresh();

Q_SIGNALS:
    void changed();
    void snackBarRequested(const QString &text);

private:
    PairingShare::ViewSource _source;
    PairingShare *_share;
    PairingShare::TextLookup _text;
    std::optional<PairingView> _view;
};
