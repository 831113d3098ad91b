#include "features/viewer/share/viewer_share_sheet_state.h"

#include "features/viewer/share/viewer_share_payload.h"
#include "platform/desktop_share.h"

ViewerShareSheetState::ViewerShareSheetState(StreamHistoryItem item, QObject *parent)
    : QObject(parent)
    , _item(std::move(item))
{
}

QString ViewerShareSheetState::webUrl() const
{
    return ViewerSharePayload::webUrlFor(_item);
}

QString ViewerShareSheetState::shareText() const
{
    return ViewerSharePayload::shareText(_item, _payloadText);
}

void ViewerShareSheetState::open()
{
    _payloadText = dumpJson(ViewerSharePayload::payload(_item));
    Q_EMIT opened();
}

void ViewerShareSheetState::share()
{
    // The button sits in the opened sheet; a call before any opening still shares a whole payload.
    if (_payloadText.isEmpty())
        open();
    DesktopShare::putText(shareText());
    Q_EMIT shared();
}
