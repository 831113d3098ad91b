#pragma once

#include <functional>
#include <memory>

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppState;
class KeepAwake;
class ViewerScreenState;

/**
 * The viewer's compact layout for a watch-sized window: whether it applies, what its picture shows, its meters
 * as the current child's watch settings ask, the listening and display-mode buttons with their short hint, and
 * the keep-awake lock that the layout holds while the settings want the screen kept on. The lock follows the
 * window and the settings whenever either changes, also in picture-in-picture, and is let go when the screen
 * closes.
 */
class WatchDisplayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer screen's state")
    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY changed)
    Q_PROPERTY(bool watchLayout READ watchLayout NOTIFY changed)
    /// The layout replaces the normal one (never in picture-in-picture).
    Q_PROPERTY(bool showsWatchLayout READ showsWatchLayout NOTIFY changed)
    Q_PROPERTY(Picture picture READ picture NOTIFY changed)
    Q_PROPERTY(QString displayMode READ displayMode NOTIFY changed)
    Q_PROPERTY(QString displayModeIcon READ displayModeIcon NOTIFY changed)
    Q_PROPERTY(bool listening READ listening NOTIFY changed)
    Q_PROPERTY(bool showMeters READ showMeters NOTIFY changed)
    Q_PROPERTY(bool showSoundMeter READ showSoundMeter NOTIFY changed)
    Q_PROPERTY(bool showMotionMeter READ showMotionMeter NOTIFY changed)
    Q_PROPERTY(bool highContrast READ highContrast NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool wakelockOn READ wakelockOn NOTIFY changed)

public:
    /// What fills the screen behind the buttons and meters.
    enum class Picture { Gradient, StillFrame, Connecting, Video };
    Q_ENUM(Picture)

    static constexpr int kHintMs = 1500;

    using Translate = std::function<QString(const QString &key)>;

    WatchDisplayState(ViewerScreenState &screen, AppState &appState, Translate translate, QObject *parent = nullptr);
    ~WatchDisplayState() override;

    /// By default the desktop's screen saver and logind inhibitors.
    void setKeepAwake(std::shared_ptr<KeepAwake> keepAwake) { _keepAwake = std::move(keepAwake); }
    void setHintMs(int ms) { _hintTimer.setInterval(ms); }

    /// Shorter side at most 320 and longer side at most 420 logical pixels; a size not yet known is no watch.
    static bool isWatchLayout(const QSizeF &windowSize);
    /// videoAndMeters, then metersOnly, then videoOnly, then videoAndMeters again (also from anything unknown).
    static QString nextDisplayMode(const QString &mode);
    static QString displayModeIconFor(const QString &mode);
    static QString displayModeHintKey(const QString &mode);
    static Picture pictureFor(const QString &mode, bool hasStillFrame, bool firstFrameRendered, bool hasVideo);

    const QSizeF &windowSize() const { return _windowSize; }
    void setWindowSize(const QSizeF &size);
    bool watchLayout() const { return isWatchLayout(_windowSize); }
    bool showsWatchLayout() const;
    Picture picture() const;
    QString displayMode() const;
    QString displayModeIcon() const { return displayModeIconFor(displayMode()); }
    bool listening() const;
    bool showMeters() const { return displayMode() != QLatin1String("videoOnly"); }
    bool showSoundMeter() const;
    bool showMotionMeter() const;
    bool highContrast() const;
    const QString &hint() const { return _hint; }
    bool wakelockOn() const { return _wakelockOn; }

    /// The listening button: the screen's own listen control, then the hint of its new state.
    Q_INVOKABLE void tapListen();
    /// The display-mode button: the next mode is stored in the monitor settings, then its hint.
    Q_INVOKABLE void cycleDisplayMode();
    void showHint(const QString &text);
    /// A meter row's colour: red at or over its threshold, else green (the value clamped to 0..1).
    Q_INVOKABLE static QColor rowColor(double value, double threshold);
    /// The screen closes: the lock goes, the hint's timer stops.
    void release();

Q_SIGNALS:
    void changed();

private:
    void _syncWatchWakelock(bool wanted);
    void _follow();

    ViewerScreenState &_screen;
    AppState &_appState;
    Translate _translate;
    QSizeF _windowSize;
    QString _hint;
    QTimer _hintTimer;
    bool _wakelockOn = false;
    bool _released = false;
    std::shared_ptr<KeepAwake> _keepAwake;
};
