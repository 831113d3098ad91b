/*
 * Holds a private copy of the route switches and changes it only through small commit functions,
 * which run at once or after a question has been answered. Every setter first checks _accepting(),
 * so a change is dropped while a question is open or after the sheet has finished. Questions all
 * pass through _ask, which clears the open question before continuing. apply() and dismiss() meet
 * in _finish, which takes effect once.
 */
#include "features/streaming/routes/stream_route_switches.h"

// The braces fill Result by position: cloud, custom, direct, local. All four are bools, so a
// changed order would still compile and silently swap routes.
StreamRouteSwitches::StreamRouteSwitches(
    const BabyMonitorSettings &settings, bool customConfigured, TextLookup text, QObject *parent)
    : QObject(parent)
    , _copy { settings.cloudStreaming(), settings.customStreamingServerStreaming(), settings.directConnectionStreaming(),
        settings.localNetworkStreaming() }
    , _customShown(settings.customStreamingServerEnabled())
    , _customConfigured(customConfigured)
    , _text(std::move(text))
{
}

QString StreamRouteSwitches::customHelpKey() const
{
    return _customConfigured ? QStringLiteral("customStreamingServerMethodHelp")
                             : QStringLiteral("customStreamingServerMissingHelp");
}

void StreamRouteSwitches::setCloud(bool on)
{
    if (!_accepting())
        return;
    // Both switches change before the one changed(), so the view never sees cloud and direct on
    // together.
    auto commit = [this, on] {
        _copy.cloud = on;
        if (on)
            _copy.direct = false;
        Q_EMIT changed();
    };
    // Turning the cloud off always asks. Turning it on asks only if direct is on: a yes sets cloud
    // to true and direct to false, a no leaves both.
    if (!on)
        _confirm(QStringLiteral("disableCloudTitle"), _text(QStringLiteral("disableCloudBody")), commit);
    else if (_copy.direct)
        _confirmExclusive(QStringLiteral("connectionDirect"), QStringLiteral("connectionCloud"), commit);
    else
        commit();
}

void StreamRouteSwitches::setLocal(bool on)
{
    if (!_accepting())
        return;
    _copy.local = on;
    Q_EMIT changed();
}

void StreamRouteSwitches::setDirect(bool on)
{
    if (!_accepting())
        return;
    auto commit = [this, on] {
        _copy.direct = on;
        if (on)
            _copy.cloud = false;
        Q_EMIT changed();
    };
    if (!on) {
        commit();
        return;
    }
    // However the information closes, the route goes on: it only explains what this computer cannot do.
    auto inform = [this, commit] {
        _ask(RouteQuestion::Kind::DirectConnection, QStringLiteral("connectionDirect"),
            _text(QStringLiteral("connectionDirectUnsupportedHelp")), [commit](std::optional<bool>) { commit(); });
    };
    // With the cloud on, two questions follow each other: first whether to give up the cloud, then
    // the information. Refusing the first ends the change, and the copy is altered only after the
    // second has closed.
    if (_copy.cloud)
        _confirmExclusive(QStringLiteral("connectionCloud"), QStringLiteral("connectionDirect"), inform);
    else
        inform();
}

void StreamRouteSwitches::setCustom(bool on)
{
    // The view's tile state is not relied on: a hidden or unconfigured custom route cannot be
    // switched in either direction.
    if (!_accepting() || !_customShown || !_customConfigured)
        return;
    auto commit = [this, on] {
        _copy.custom = on;
        Q_EMIT changed();
    };
    if (on)
        _confirm(QStringLiteral("customStreamingServer"), _text(QStringLiteral("customStreamingServerWarning")), commit);
    else
        commit();
}

void StreamRouteSwitches::apply()
{
    // A change still waiting for its answer is not part of this copy.
    _finish(_copy);
}

void StreamRouteSwitches::dismiss()
{
    _finish(std::nullopt);
}

void StreamRouteSwitches::_finish(std::optional<Result> result)
{
    if (_finished)
        return;
    // Set before the question is dismissed, because dismissing calls back into _ask's handler,
    // which would otherwise carry on with the change. The result is also in place before
    // finished() is emitted.
    _finished = true;
    _result = result;
    // A question still open goes with the sheet; being finished, its answer changes nothing.
    if (_question)
        _question->dismiss();
    Q_EMIT finished();
}

void StreamRouteSwitches::_ask(RouteQuestion::Kind kind, const QString &titleKey, const QString &text,
    std::function<void(std::optional<bool>)> then)
{
    auto *question = new RouteQuestion(
        kind, _text(titleKey), text,
        [this, then](std::optional<bool> answer) {
            // Cleared before `then` runs, since `then` may ask the next question; clearing
            // afterwards would lose that new one.
            _question = nullptr;
            Q_EMIT questionChanged();
            if (!_finished)
                then(answer);
        },
        this);
    // answered() is emitted from inside the question's own method, so the object is deleted later
    // from the event loop and not during the call.
    connect(question, &RouteQuestion::answered, question, &QObject::deleteLater);
    _question = question;
    Q_EMIT questionChanged();
}

void StreamRouteSwitches::_confirm(const QString &titleKey, const QString &text, std::function<void()> then)
{
    _ask(RouteQuestion::Kind::Confirmation, titleKey, text, [then](std::optional<bool> answer) {
        // Closing without a button gives nullopt, which counts as a no.
        if (answer.value_or(false))
            then();
    });
}

void StreamRouteSwitches::_confirmExclusive(
    const QString &disableKey, const QString &enableKey, std::function<void()> then)
{
    // The names swap places here: this method takes the route to disable first, fillExclusiveText
    // the one to enable.
    const QString text
        = fillExclusiveText(_text(QStringLiteral("exclusiveConnectionBody")), _text(enableKey), _text(disableKey));
    _confirm(QStringLiteral("exclusiveConnectionTitle"), text, std::move(then));
}

QString StreamRouteSwitches::fillExclusiveText(const QString &text, const QString &enable, const QString &disable)
{
    // One pass over the template, so a route name that itself reads "{disable}" is not filled in again.
    QString filled;
    qsizetype at = 0;
    static const QString kEnable = QStringLiteral("{enable}");
    static const QString kDisable = QStringLiteral("{disable}");
    // For "{enable} replaces {disable}" with the names "A" and "B", the first step adds "A" and
    // skips 8 characters, the middle is copied character by character, and "{disable}" becomes
    // "B". Inserted names are never scanned, and other braces are copied as they are.
    while (at < text.size()) {
        if (QStringView(text).mid(at).startsWith(kEnable)) {
            filled += enable;
            at += kEnable.size();
        } else if (QStringView(text).mid(at).startsWith(kDisable)) {
            filled += disable;
            at += kDisable.size();
        } else {
            filled += text.at(at++);
        }
    }
    return filled;
}

QStringList StreamRouteSwitches::badgeIcons(const BabyMonitorSettings &settings, bool hotspotRunning)
{
    QStringList icons;
    if (settings.cloudStreaming())
        icons.append(QStringLiteral("cloud"));
    if (settings.localNetworkStreaming())
        icons.append(QStringLiteral("lan"));
    if (settings.directConnectionStreaming())
        icons.append(hotspotRunning ? QStringLiteral("wifi_tethering") : QStringLiteral("wifi_tethering_error"));
    // Streaming to the custom server may still be set while the server itself is disabled, so both
    // are required.
    if (settings.customStreamingServerEnabled() && settings.customStreamingServerStreaming())
        icons.append(QStringLiteral("dns"));
    if (icons.isEmpty())
        icons.append(QStringLiteral("link_off"));
    return icons;
}
