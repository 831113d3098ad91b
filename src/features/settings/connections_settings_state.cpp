/*
 * Turns the text and switches of a form into edits of a shared working copy, and tells the form
 * when to read stored values back. The getters read the working copy on each call; only the last
 * seen child and port are kept here. Typed text first passes a rule or a trim, and a rule that
 * gives no value ends the edit. The port and the switches go through edit(), the other text fields
 * through editTyped(), with finishTyping() for when a field is left. Changes of the working copy
 * come back through _follow(), which picks the signals to send.
 */
#include "features/settings/connections_settings_state.h"

#include "features/settings/connection_settings_rules.h"
#include "features/settings/settings_working_copy.h"

namespace {

const QString kMediaMtx = QStringLiteral("mediamtx");

} // namespace

ConnectionsSettingsState::ConnectionsSettingsState(SettingsWorkingCopy &workingCopy, QObject *parent)
    : QObject(parent), _workingCopy(workingCopy)
{
    connect(&_workingCopy, &SettingsWorkingCopy::changed, this, &ConnectionsSettingsState::_follow);
    // Takes in the child and port already there, so that the first later change is not mistaken
    // for a new child or port.
    _follow();
}

const BabyMonitorSettings &ConnectionsSettingsState::_settings() const
{
    return _workingCopy.settings();
}

void ConnectionsSettingsState::_follow()
{
    const bool otherChild = _workingCopy.childId() != _shownChildId;
    const bool otherPort = _settings().localNetworkPort() != _shownPort;
    // Both are stored before the first signal, so that a slot that edits again, and so re-enters
    // here, compares with the new values and does not reset the fields twice.
    _shownChildId = _workingCopy.childId();
    _shownPort = _settings().localNetworkPort();
    if (otherChild)
        Q_EMIT fieldsReset();
    // A new child resets the port field even when both children use the same port: an unfinished
    // "80" typed for the first child would otherwise stay.
    if (otherChild || otherPort)
        Q_EMIT portFieldReset();
    Q_EMIT changed();
}

void ConnectionsSettingsState::_edit(const BabyMonitorSettings::Changes &changes)
{
    _workingCopy.edit(changes);
}

void ConnectionsSettingsState::finishTyping()
{
    _workingCopy.finishTyping();
}

QString ConnectionsSettingsState::portText() const
{
    return QString::number(_settings().localNetworkPort());
}

QString ConnectionsSettingsState::networkName() const
{
    return _settings().directConnectionSsid();
}

QString ConnectionsSettingsState::networkPassword() const
{
    return _settings().directConnectionPassword();
}

QString ConnectionsSettingsState::publishUrl() const
{
    return _settings().customStreamingPublishUrl();
}

QString ConnectionsSettingsState::playbackUrl() const
{
    return _settings().customStreamingPlaybackUrl();
}

QString ConnectionsSettingsState::bearerToken() const
{
    return _settings().customStreamingBearerToken();
}

bool ConnectionsSettingsState::customServerEnabled() const
{
    return _settings().customStreamingServerEnabled();
}

QVariantList ConnectionsSettingsState::serverTypeOptions()
{
    return { QVariantMap { { QStringLiteral("value"), kMediaMtx }, { QStringLiteral("label"), QStringLiteral("MediaMTX") } } };
}

QString ConnectionsSettingsState::serverType() const
{
    return _settings().customStreamingServerType();
}

bool ConnectionsSettingsState::useSsl() const
{
    return _settings().customStreamingUseSsl();
}

bool ConnectionsSettingsState::lowLatency() const
{
    return _settings().customStreamingLowLatency();
}

void ConnectionsSettingsState::typePort(const QString &text)
{
    // "80" on the way to "8080" gives no value and leaves the stored port as it was.
    if (const std::optional<int> port = ConnectionSettingsRules::portWhileTyping(text))
        _edit({ .localNetworkPort = *port });
}

void ConnectionsSettingsState::submitPort(const QString &text)
{
    // Numbers out of range are clamped: "80" is stored as 1024 and "70000" as 65535.
    _edit({ .localNetworkPort = ConnectionSettingsRules::portOnSubmit(text) });
    // Also when the stored port stays the same: the field then drops what could not be used.
    Q_EMIT portFieldReset();
}

void ConnectionsSettingsState::typeNetworkName(const QString &text)
{
    if (const std::optional<QString> name = ConnectionSettingsRules::networkName(text))
        _workingCopy.editTyped({ .directConnectionSsid = *name });
}

void ConnectionsSettingsState::typeNetworkPassword(const QString &text)
{
    if (const std::optional<QString> password = ConnectionSettingsRules::networkPassword(text))
        _workingCopy.editTyped({ .directConnectionPassword = *password });
}

void ConnectionsSettingsState::setCustomServerEnabled(bool on)
{
    BabyMonitorSettings::Changes changes;
    changes.customStreamingServerEnabled = on;
    // A route the camera no longer offers cannot stay switched on.
    if (!on)
        changes.customStreamingServerStreaming = false;
    _edit(changes);
}

void ConnectionsSettingsState::chooseServerType(const QString &type)
{
    // A type other than the one offered by serverTypeOptions() is dropped without an edit.
    if (type == kMediaMtx)
        _edit({ .customStreamingServerType = type });
}

void ConnectionsSettingsState::typePublishUrl(const QString &text)
{
    // No length rule here: a blank field goes on as an empty string, so an address can be cleared,
    // unlike the network name.
    _workingCopy.editTyped({ .customStreamingPublishUrl = text.trimmed() });
}

void ConnectionsSettingsState::typePlaybackUrl(const QString &text)
{
    _workingCopy.editTyped({ .customStreamingPlaybackUrl = text.trimmed() });
}

void ConnectionsSettingsState::typeBearerToken(const QString &text)
{
    _workingCopy.editTyped({ .customStreamingBearerToken = text.trimmed() });
}

void ConnectionsSettingsState::setUseSsl(bool on)
{
    _edit({ .customStreamingUseSsl = on });
}

void ConnectionsSettingsState::setLowLatency(bool on)
{
    _edit({ .customStreamingLowLatency = on });
}
