#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "models/baby_monitor_settings.h"

class SettingsContext;

/**
 * The page's working copy of the current child's monitor settings, and the edit step every per-child control
 * uses. The copy is taken when the page opens and again whenever the app state names another current child; apart
 * from that only edits change it. An edit shows at once, then goes to AppState::saveMonitorSettings; when that
 * fails, the copy takes what AppState now holds, so a control never shows a value nobody has. UI thread only.
 *
 * A text being typed shows at once too, but is saved once typing pauses for kTypingPauseMs, or sooner when the
 * field is left, another change is stored, the page closes or the app quits: each keystroke would otherwise write
 * the whole store and the keychain, and nothing typed is lost by waiting.
 */
class SettingsWorkingCopy : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTypingPauseMs = 400;

    explicit SettingsWorkingCopy(SettingsContext &context, QObject *parent = nullptr);
    ~SettingsWorkingCopy() override;

    const BabyMonitorSettings &settings() const { return _settings; }
    const QString &childId() const { return _settingsChildId; }

    /// The copy with `changes` laid over it, shown and saved. False when the save failed.
    bool edit(const BabyMonitorSettings::Changes &changes);
    /// `changes` laid over the copy and shown, without saving them: AppState has made them itself, or the caller
    /// stores them another way.
    void adopt(const BabyMonitorSettings::Changes &changes);
    /// As edit() for a keystroke in a text field: shown now, saved when typing pauses or finishTyping() comes.
    void editTyped(const BabyMonitorSettings::Changes &changes);
    /// Saves what was typed and not saved yet (the field was left); nothing when all is saved.
    void finishTyping();

Q_SIGNALS:
    /// The copy, or the child it belongs to, changed: per-child controls re-read it.
    void changed();

private:
    void _follow();
    void _takeFromState();
    bool _save();

    SettingsContext &_context;
    BabyMonitorSettings _settings;
    QString _settingsChildId;
    bool _taken = false;
    bool _typedUnsaved = false;
    QTimer _typingPause;
};
