#pragma once

#include <QString>
#include <QVariantList>

#include "features/viewer/sheets/sound_sheet_state.h"

/**
 * The lullaby sheet: one of the camera's lullabies, its volume and a stop timer. Its result becomes the screen's
 * choice, volume and timer; the choice and the volume are saved to the current child's settings before the camera
 * is told to play or stop.
 */
class LullabySheetState : public SoundSheetState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selectedId READ selectedId WRITE setSelectedId NOTIFY changed)
    /// [{"id", "name"}] of the drop-down: the camera's lullabies, or the default one while it lists none. An
    /// empty name shows the word for lullaby.
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)

public:
    static inline const QString kDefaultLullabyId = QStringLiteral("default_lullaby");

    explicit LullabySheetState(QObject *parent = nullptr);

    void load() override;
    const QString &selectedId() const { return _selectedId; }
    void setSelectedId(const QString &id);
    QVariantList items() const;
    int selectedIndex() const;
    bool playing() const override;
    /// The screen's stop timer, kept from one opening of the sheet to the next.
    int screenTimerMinutes() const { return _screenTimerMinutes; }

    /// Plays the screen's lullaby at its volume with its timer.
    void _sendLullabyCommand();

protected:
    void _handleResult(bool stop) override;
    void _followScreen() override;
    void _writeScreenVolume(double volume) override;
    void _sendVolume(double volume) override;

private:
    QString _selectedId = kDefaultLullabyId;
    int _screenTimerMinutes = 0; ///< `_lullabyTimerMinutes`
};
