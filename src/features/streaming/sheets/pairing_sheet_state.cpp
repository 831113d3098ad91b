/*
 * Holds a copy of the pairing that the getters and detail rows read, so a sheet shows one
 * consistent moment until refresh() swaps the copy. Copying a value goes to the clipboard
 * directly; sharing is passed on to the PairingShare.
 */
#include "features/streaming/sheets/pairing_sheet_state.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

PairingSheetState::PairingSheetState(
    PairingShare::ViewSource source, PairingShare *share, PairingShare::TextLookup text, QObject *parent)
    : QObject(parent)
    , _source(std::move(source))
    , _share(share)
    , _text(std::move(text))
    , _view(_source())
{
}

qreal PairingSheetState::qrSizeFor(qreal width, qreal height)
{
    // A space of 300 by 700 gives 300, 900 by 800 gives 520, and 150 by 400 gives 220, which is
    // wider than the space itself.
    return std::clamp(std::min(width, height), kMinQrSize, kMaxQrSize);
}

QVariantList PairingSheetState::detailRows() const
{
    if (!_view)
        return {};
    auto row = [](const QString &label, const QString &value) {
        return QVariantMap { { QStringLiteral("label"), label }, { QStringLiteral("value"), value } };
    };
    QVariantList rows { row(QStringLiteral("Stream:"), _view->streamId),
        row(_text(QStringLiteral("pairingCode")) + QLatin1Char(':'), _view->code),
        row(_text(QStringLiteral("webLink")) + QLatin1Char(':'), _view->webUrl) };
    if (_view->lanWebUrl)
        rows.append(row(_text(QStringLiteral("localNetworkUrl")) + QLatin1Char(':'), *_view->lanWebUrl));
    return rows;
}

void PairingSheetState::copyValue(const QString &value)
{
    QGuiApplication::clipboard()->setText(value);
    Q_EMIT snackBarRequested(_text(QStringLiteral("copied")));
}

void PairingSheetState::refresh()
{
    std::optional<PairingView> view = _source();
    // The has_value() comparison comes first, so the fields are read only when both sides hold a
    // pairing; two empty ones count as the same. A field added to PairingView must be added here
    // too, or its change alone would not reach the view.
    const bool same = view.has_value() == _view.has_value()
        && (!view
            || (view->qrContent == _view->qrContent && view->preferredWebUrl == _view->preferredWebUrl
                && view->lanWebUrl == _view->lanWebUrl && view->webUrl == _view->webUrl
                && view->code == _view->code && view->streamId == _view->streamId));
    if (same)
        return;
    _view = std::move(view);
    Q_EMIT changed();
}
