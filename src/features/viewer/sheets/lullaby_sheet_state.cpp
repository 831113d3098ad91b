/*
 * Adds the lullaby choice to the base sheet's volume and timer, and turns Play or Stop into a
 * saved choice and a command. load() copies the screen's values in; a result comes back through
 * _handleResult(), which writes the working values to the screen, then saves them, then sends. The
 * timer is kept in this object and not on the screen, so it is neither saved nor shared.
 */
#include "features/viewer/sheets/lullaby_sheet_state.h"

#include <QVariantMap>

#include "core/app_state.h"
#include "features/store_write.h"
#include "features/viewer/session/viewer_screen_state.h"

LullabySheetState::LullabySheetState(QObject *parent)
    : SoundSheetState(parent)
{
}

void LullabySheetState::load()
{
    if (_screen) {
        _selectedId = _screen->lullabies().selectedLullabyId;
        _volume = _screen->lullabyVolume();
        _timerMinutes = _screenTimerMinutes;
    }
    // Comes last because the base emits changed(), and the views must then read the values copied
    // above.
    SoundSheetState::load();
}

void LullabySheetState::setSelectedId(const QString &id)
{
    if (id.isEmpty() || id == _selectedId)
        return;
    _selectedId = id;
    Q_EMIT changed();
}

QVariantList LullabySheetState::items() const
{
    if (!_screen || _screen->lullabies().lullabies.isEmpty())
        return { QVariantMap { { QStringLiteral("id"), kDefaultLullabyId }, { QStringLiteral("name"), QString() } } };
    return _screen->lullabies().toVariantList();
}

int LullabySheetState::selectedIndex() const
{
    const QVariantList list = items();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toMap().value(QStringLiteral("id")).toString() == _selectedId)
            return int(i);
    }
    // This is how _followScreen() learns that the working choice has left the list.
    return -1;
}

// The camera's list may change under the open sheet. A working choice the new list lacks would show as no item (the
// drop-down then shows its first) while Play sent the old id: the sheet takes the screen's choice, which the list
// holds.
void LullabySheetState::_followScreen()
{
    // While the camera lists nothing, items() holds only the default id, so only that id can be
    // found again.
    if (_screen && selectedIndex() < 0)
        _selectedId = _screen->lullabies().lullabies.isEmpty() ? kDefaultLullabyId
                                                               : _screen->lullabies().selectedLullabyId;
}

bool LullabySheetState::playing() const
{
    return _screen && _screen->cameraStatus().lullabyPlaying;
}

void LullabySheetState::_writeScreenVolume(double volume)
{
    if (_screen)
        _screen->setLullabyVolume(volume);
}

void LullabySheetState::_sendVolume(double volume)
{
    // Uses the screen unchecked: releaseVolume() calls this only while it is there and open.
    _screen->_sendMonitorCommand(QStringLiteral("lullaby_volume"), Json { { "volume", volume } });
}

void LullabySheetState::_handleResult(bool stop)
{
    // Copied first: should a setter below raise the screen's changed(), _followScreen() could
    // replace _selectedId before it is saved.
    const QString id = _selectedId;
    const double volume = _volume;
    _screen->setSelectedLullabyId(id);
    _screen->setLullabyVolume(volume);
    _screenTimerMinutes = _timerMinutes;

    AppState &app = _screen->appStateRef();
    BabyMonitorSettings::Changes changes;
    changes.selectedLullabyId = id;
    changes.lullabyVolume = volume;
    // A choice that cannot be stored is said; the camera still plays or stops, as the parent asked.
    const BabyMonitorSettings chosen = app.monitorSettings().copyWith(changes);
    StoreWrite::run("the lullaby choice", [&] { app.saveMonitorSettings(chosen); },
        [this, &app](const QString &error) { Q_EMIT storeFailed(StoreWrite::failureText(app, error)); });
    // Checked again, since a handler of storeFailed() may close the screen or take it away.
    if (!_screen || !_screen->isOpen())
        return;
    // Stop carries its own id and volume and no timer; Play reads back from the screen what was
    // set above.
    if (stop)
        _screen->_sendMonitorCommand(QStringLiteral("lullaby:") + id, Json { { "volume", volume }, { "stop", true } });
    else
        _sendLullabyCommand();
}

void LullabySheetState::_sendLullabyCommand()
{
    if (!_screen)
        return;
    Json options { { "volume", _screen->lullabyVolume() }, { "forcePlay", true } };
    // A timer of 15 adds timerSeconds 900; a timer of 0 adds no key.
    _addTimer(options, _screenTimerMinutes);
    _screen->_sendMonitorCommand(QStringLiteral("lullaby:") + _screen->lullabies().selectedLullabyId, options);
}
