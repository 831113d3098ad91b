/*
 * Creates the sheet states on demand from the callbacks in Sources and parents them to this
 * object. Each show method builds a new state, wires its signals, then swaps it into its slot,
 * which schedules the previous one for deletion. The PairingShare is the exception: it is made
 * once and shared by the pairing sheets.
 */
#include "features/streaming/sheets/stream_sheets.h"

#include <QLocale>
#include <QQmlEngine>

#include "features/streaming/viewers/active_viewers_model.h"
#include "features/streaming/sheets/cast_sheet_state.h"
#include "features/streaming/sheets/pairing_sheet_state.h"
#include "widgets/stream_time_format.h"

namespace {

// The sheet states stay here; QML only borrows them.
template <typename T> T *kept(T *object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

template <typename T> void replace(QPointer<T> &slot, T *object)
{
    // Deletion waits for the event loop, so a sheet whose own signal led here is not destroyed in
    // the middle of its call.
    if (slot)
        slot->deleteLater();
    slot = object;
}

} // namespace

StreamSheets::StreamSheets(BabyCastService *cast, Sources sources, QObject *parent)
    : QObject(parent)
    , _cast(cast)
    , _sources(std::move(sources))
{
}

PairingShare *StreamSheets::pairingShare()
{
    // One instance for all callers lets a new share find and cancel one still waiting for its
    // folder.
    if (!_pairingShare)
        _pairingShare = kept(new PairingShare(_sources.pairing, _sources.text, this));
    return _pairingShare;
}

PairingSheetState *StreamSheets::showPairingSheet()
{
    if (!_sources.pairing())
        return nullptr;
    auto *sheet = kept(new PairingSheetState(_sources.pairing, pairingShare(), _sources.text, this));
    connect(this, &StreamSheets::screenChanged, sheet, &PairingSheetState::refresh);
    replace(_pairingSheet, sheet);
    return sheet;
}

CastSheetState *StreamSheets::showCastSheet()
{
    // Checked before castWebUrl() is asked, since that link needs a session.
    if (!_sources.pairing())
        return nullptr;
    auto *sheet = kept(new CastSheetState(_cast, _sources.castWebUrl(), _sources.text, this));
    connect(sheet, &CastSheetState::closed, this, &StreamSheets::castSheetClosed);
    replace(_castSheet, sheet);
    return sheet;
}

ActiveViewersModel *StreamSheets::showActiveViewers()
{
    const QString code = _sources.localeCode();
    // An empty code falls back to the system locale, while the 24-hour choice follows the system
    // clock in both cases.
    auto *model = kept(new ActiveViewersModel(
        _sources.viewers(), code.isEmpty() ? QLocale::system() : QLocale(code), systemUses24HourClock(), this));
    replace(_activeViewersSheet, model);
    return model;
}
