#include "features/pairing/local_stream_search_screen_state.h"

#include <algorithm>

#include <QLocale>
#include <QVariantMap>

#include "core/app_localizations.h"
#include "features/features_log.h"
#include "features/pairing/local_stream_pairing_text.h"
#include "platform/future_callbacks.h"

namespace {

LocalStreamSearchScreenState::Discover &discoverOfNewScreens()
{
    static LocalStreamSearchScreenState::Discover discover;
    return discover;
}

} // namespace

LocalStreamSearchScreenState::LocalStreamSearchScreenState(QObject *parent)
    : QObject(parent)
    , _discover(discoverOfNewScreens())
{
    if (!_discover)
        _discover = [this] { return _discovery.discover(); };
}

void LocalStreamSearchScreenState::setDiscoverOfNewScreens(Discover discover)
{
    discoverOfNewScreens() = std::move(discover);
}

void LocalStreamSearchScreenState::setAppState(AppState *appState)
{
    if (_appState == appState)
        return;
    _appState = appState;
    Q_EMIT appStateChanged();
}

QVariantList LocalStreamSearchScreenState::cameraRows() const
{
    QVariantList rows;
    for (const DiscoveredVelmoraStream &camera : _cameras)
        rows.append(QVariantMap { { QStringLiteral("name"), camera.name },
            { QStringLiteral("serverHttp"), camera.serverHttp }, { QStringLiteral("streamId"), camera.streamId } });
    return rows;
}

void LocalStreamSearchScreenState::search()
{
    if (_searching)
        return;
    _setSearching(true);
    QFuture<QList<DiscoveredVelmoraStream>> found;
    try {
        found = _discover();
    } catch (const std::exception &error) {
        return _failSearch(QString::fromUtf8(error.what()));
    }
    whenSettled(
        found, this, [this](QList<DiscoveredVelmoraStream> cameras) { _finishSearch(std::move(cameras)); },
        [this](const std::exception_ptr &error) { _failSearch(exceptionText(error)); });
}

void LocalStreamSearchScreenState::_finishSearch(QList<DiscoveredVelmoraStream> found)
{
    // A payload that is not an object can never carry a code, so such a camera could not be paired.
    found.removeIf([](const DiscoveredVelmoraStream &camera) { return !LocalStreamPairingText::hasObjectPayload(camera); });
    std::stable_sort(found.begin(), found.end(),
        [](const DiscoveredVelmoraStream &a, const DiscoveredVelmoraStream &b) { return a.seenAt > b.seenAt; });
    _cameras = std::move(found);
    Q_EMIT camerasChanged();
    _setSearching(false);
}

void LocalStreamSearchScreenState::_failSearch(const QString &error)
{
    // Without this the screen would wait for an answer that never comes (a port held by another program, no
    // network): it shows the empty state, from which the user can search again.
    qCWarning(lcFeatures).noquote() << "Velmora LAN search failed:" << error;
    _cameras.clear();
    Q_EMIT camerasChanged();
    _setSearching(false);
    _showSnack(_text("localStreamSearchFailed"));
}

void LocalStreamSearchScreenState::_setSearching(bool searching)
{
    if (_searching == searching)
        return;
    _searching = searching;
    Q_EMIT searchingChanged();
}

void LocalStreamSearchScreenState::selectStream(int index)
{
    if (index < 0 || index >= _cameras.size() || _prompt)
        return;
    const DiscoveredVelmoraStream camera = _cameras[index];
    _prompt = new PairingCodePrompt(
        [this, camera](const std::optional<QString> &input) { _answerCode(camera, input); }, this);
    connect(_prompt, &PairingCodePrompt::phaseChanged, this, [this, prompt = _prompt] {
        if (prompt && prompt->phase() == PairingCodePrompt::Phase::Done && _prompt == prompt) {
            _prompt = nullptr;
            prompt->deleteLater();
            Q_EMIT promptChanged();
        }
    });
    Q_EMIT promptChanged();
}

void LocalStreamSearchScreenState::_answerCode(const DiscoveredVelmoraStream &camera, const std::optional<QString> &input)
{
    if (!input || input->isEmpty())
        return;
    const std::optional<QString> code = LocalStreamPairingText::codeForPairingInput(camera, *input);
    if (!code)
        return _showSnack(_text("qrDoesNotMatchStream"));
    // The code is right for this camera, but its beacon names no web address to look its route up on (and
    // the code goes nowhere else): the camera cannot be reached this way.
    const std::optional<QString> pairing = LocalStreamPairingText::_payloadWithCode(camera, *code);
    if (!pairing)
        return _showSnack(_text("cameraNotFound"));
    Q_EMIT pairingChosen(*pairing);
}

void LocalStreamSearchScreenState::_showSnack(const QString &text)
{
    Q_EMIT snackRequested(text);
}

QString LocalStreamSearchScreenState::_text(const char *key) const
{
    const QString locale
        = !_appState || _appState->localeCode().isEmpty() ? QLocale::system().name() : _appState->localeCode();
    return AppLocalizations(locale).t(QString::fromLatin1(key));
}
