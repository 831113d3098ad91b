#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "features/streaming/routes/route_question.h"
#include "models/baby_monitor_settings.h"

/**
 * The routes sheet's working copy: the four route switches, taken from the active settings when the sheet opens,
 * and the questions a change asks before it is let through (turning the cloud off, the custom server's warning,
 * cloud and direct excluding each other, the direct route's information). A refused question leaves the copy as
 * it was; one question is open at a time and changes asked meanwhile are ignored. Nothing is saved here: apply()
 * closes the sheet with the copy, dismiss() with nothing; the camera screen applies the result.
 *
 * Made by the camera screen for each opening of the sheet; the view shows `question` while it is set. UI thread.
 */
class StreamRouteSwitches : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the camera screen")
    Q_PROPERTY(bool cloud READ cloud NOTIFY changed)
    Q_PROPERTY(bool local READ local NOTIFY changed)
    Q_PROPERTY(bool direct READ direct NOTIFY changed)
    Q_PROPERTY(bool custom READ custom NOTIFY changed)
    /// The custom route's tile is offered only when the custom server is enabled in the settings.
    Q_PROPERTY(bool customShown READ customShown CONSTANT)
    /// ... and can be changed only when its publish address is usable.
    Q_PROPERTY(bool customConfigured READ customConfigured CONSTANT)
    Q_PROPERTY(QString customHelpKey READ customHelpKey CONSTANT)
    Q_PROPERTY(RouteQuestion *question READ question NOTIFY questionChanged)

public:
    struct Result
    {
        bool cloud = false;
        bool custom = false;
        bool direct = false;
        bool local = false;
        bool operator==(const Result &) const = default;
    };
    using TextLookup = std::function<QString(const QString &key)>;

    StreamRouteSwitches(
        const BabyMonitorSettings &settings, bool customConfigured, TextLookup text, QObject *parent = nullptr);

    bool cloud() const { return _copy.cloud; }
    bool local() const { return _copy.local; }
    bool direct() const { return _copy.direct; }
    bool custom() const { return _copy.custom; }
    bool customShown() const { return _customShown; }
    bool customConfigured() const { return _customConfigured; }
    QString customHelpKey() const;
    RouteQuestion *question() const { return _question; }
    bool isFinished() const { return _finished; }
    /// The working copy after apply(); nothing after dismiss() or while the sheet is open.
    const std::optional<Result> &result() const { return _result; }

    /// A tile was ticked or unticked: `on` is the value asked for.
    Q_INVOKABLE void setCloud(bool on);
    Q_INVOKABLE void setLocal(bool on);
    Q_INVOKABLE void setDirect(bool on);
    Q_INVOKABLE void setCustom(bool on);
    /// The apply button: the sheet closes with the working copy.
    Q_INVOKABLE void apply();
    /// The sheet closed any other way: nothing changes. An open question is dismissed with it.
    Q_INVOKABLE void dismiss();

    /// The icons of the route badge, in order: one per route that is on ("cloud", "lan", "wifi_tethering" while the
    /// hotspot runs or "wifi_tethering_error", "dns" for an enabled custom server), or "link_off" for none.
    static QStringList badgeIcons(const BabyMonitorSettings &settings, bool hotspotRunning);
    /// `text` with every "{enable}" and "{disable}" filled in.
    static QString fillExclusiveText(const QString &text, const QString &enable, const QString &disable);

Q_SIGNALS:
    void changed();
    void questionChanged();
    /// The sheet has closed, with result() or without.
    void finished();

private:
    void _ask(RouteQuestion::Kind kind, const QString &titleKey, const QString &text,
        std::function<void(std::optional<bool>)> then);
    /// Asks, and runs `then` only when the answer is a plain yes.
    void _confirm(const QString &titleKey, const QString &text, std::function<void()> then);
    void _confirmExclusive(const QString &disableKey, const QString &enableKey, std::function<void()> then);
    bool _accepting() const { return !_finished && !_question; }
    void _finish(std::optional<Result> result);

    Result _copy;
    bool _customShown = false;
    bool _customConfigured = false;
    TextLookup _text;
    QPointer<RouteQuestion> _question;
    bool _finished = false;
    std::optional<Result> _result;
};
