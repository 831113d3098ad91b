/*
 * Plays the camera for browser tests: it joins a LAN stream server to a capture, keeps one
 * CameraPeer per viewer id and records what the page sends. Server events enter through
 * handleEvent, which creates and drops peers, hands them answers and candidates, and logs
 * commands. Offers, candidates and statuses leave through sendSignal, which adds the sender.
 * Commands change the play flags, which the next status reports back to the page. start() has to
 * succeed before the URLs are of use.
 */
#include "browser_test_camera.h"

#include <QDateTime>

#include "models/stream_video_settings.h"

BrowserTestCamera::BrowserTestCamera()
{
    connect(&_server, &LocalLanStreamServer::eventReceived, this, &BrowserTestCamera::handleEvent);
    // Every request in a rate window of its own: a test loads the page far more often than a person would.
    _server.setClock([this] { return _clock += 1000; });
    // Kept until the next measurement, and reported as soundLevel by each status built meanwhile.
    connect(&_capture, &CapturePipeline::audioLevelMeasured, this, [this](double level) { _microphoneLevel = level; });
    connect(&_capture, &CapturePipeline::errorRaised, this, [this](const QString &error) { errors << error; });
    // Just the interval is set here; the timer runs after setAutomaticStatuses(true), so a test
    // can also send its statuses one by one.
    _statusTimer.setInterval(250);
    connect(&_statusTimer, &QTimer::timeout, this, [this] { sendStatus(); });
}

BrowserTestCamera::~BrowserTestCamera()
{
    // The timer and the server are shut down first, so that neither works with peers that are
    // going away. The peers go while _capture, to which they hold a pointer, still exists.
    _statusTimer.stop();
    _server.dispose();
    _peers.clear();
}

bool BrowserTestCamera::start()
{
    // The capture comes first because a joining viewer gets a peer built on it. If it fails, the
    // server is not started.
    if (!_capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))))
        return false;
    const Json metadata { { "babyName", "Mia" }, { "childId", "k-1" }, { "childName", "Mia" }, { "localNetwork", true } };
    _server.start(QString::fromLatin1(kCode), metadata, 0, QString::fromLatin1(kStreamId));
    return _server.isRunning();
}

quint16 BrowserTestCamera::port() const
{
    // 0 while the server has no info, so a URL built before start() carries port 0.
    return _server.info() ? _server.info()->port() : 0;
}

QString BrowserTestCamera::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString BrowserTestCamera::watchUrl(const QString &code) const
{
    // The code is inserted as given, without percent-encoding, so a test can also try a wrong one.
    return baseUrl() + QStringLiteral("/watch/%1?code=%2").arg(QString::fromLatin1(kStreamId), code);
}

Json BrowserTestCamera::status(const Json &overrides) const
{
    // Read once, so that streamTimeMillis and streamTimeText name the same moment.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Json status = Json::object();
    status["type"] = "status";
    status["viewers"] = static_cast<int>(_peers.size());
    status["viewerDetails"] = Json::array();
    status["quality"] = "Good";
    status["streamQuality"] = "dataSaver";
    status["streamQualityLabel"] = "Data saver";
    status["showTimeOverlay"] = false;
    status["streamTimeMillis"] = now;
    status["streamTimeText"] = toStdString(QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("HH:mm:ss")));
    status["batteryPercent"] = 100;
    status["soundLevel"] = _microphoneLevel;
    status["soundThreshold"] = 0.35;
    status["motionScore"] = 0.0;
    status["motionThreshold"] = 0.35;
    status["dangerZoneEnabled"] = false;
    status["dangerZoneScore"] = 0.0;
    status["nightMode"] = false;
    status["lightOn"] = false;
    status["screenLightOn"] = false;
    status["screenBlackout"] = false;
    status["selfieMode"] = false;
    status["cameras"] = Json::array();
    status["selectedCameraDeviceId"] = nullptr;
    status["activeYoutubeVideoId"] = nullptr;
    status["activeYoutubeUrl"] = nullptr;
    status["activeYoutubeErrorCode"] = nullptr;
    status["activeYoutubeErrorMessage"] = nullptr;
    status["activeYoutubeRepeat"] = false;
    status["lastCommand"] = commands.isEmpty() ? "" : commands.last().value("command", "");
    status["whiteNoisePlaying"] = whiteNoisePlaying;
    status["lullabyPlaying"] = lullabyPlaying;
    status["supportsBackgroundAudio"] = true;
    status["supportsPictureInPicture"] = true;
    status["streamVideoSettings"] = StreamVideoSettings().toJson();
    status["selectedLullabyId"] = "default_lullaby";
    status["lullabyVolume"] = 0.65;
    status["lullabies"] = Json::array({ Json { { "id", "default_lullaby" }, { "name", "Default lullaby" } } });
    // An override replaces a whole top-level value, or adds a new key: {"soundLevel": 0.9} changes
    // that number, while a nested object is swapped and not merged. Overrides must be an object,
    // since key() is used; an empty one changes nothing.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        status[it.key()] = it.value();
    return status;
}

void BrowserTestCamera::sendStatus(const Json &overrides)
{
    const Json message = status(overrides);
    // Recorded without "from", which sendSignal adds to its own copy.
    statuses.append(message);
    sendSignal(message);
}

void BrowserTestCamera::sendSignal(Json message)
{
    // As the camera's signalling does: every message says who sent it.
    message["from"] = kCameraId;
    _server.send(message);
}

void BrowserTestCamera::setAutomaticStatuses(bool on)
{
    if (on)
        _statusTimer.start();
    else
        _statusTimer.stop();
}

CameraPeer *BrowserTestCamera::peer(const QString &clientId) const
{
    // Null for an id that never joined or has left, so callers have to check. The peer stays owned
    // by _peers, and the pointer dies when that viewer leaves or rejoins.
    const auto found = _peers.find(clientId);
    return found == _peers.end() ? nullptr : found->second.get();
}

void BrowserTestCamera::handleEvent(const Json &event)
{
    const std::string type = event.value("type", "");
    // "from" wins over "clientId"; with neither, the id is an empty string.
    const QString from = QString::fromStdString(event.value("from", event.value("clientId", "")));
    if (type == "viewer-joined") {
        joins.append(event);
        addViewer(from);
    } else if (type == "viewer-left") {
        _peers.erase(from);
    } else if (type == "answer") {
        // An answer that arrives after its viewer has left finds no peer and is dropped.
        if (CameraPeer *viewer = peer(from)) {
            const Json description = event.value("description", Json::object());
            viewer->setRemoteDescription(QString::fromStdString(description.value("type", "")),
                                         QString::fromStdString(description.value("sdp", "")));
        }
    } else if (type == "candidate") {
        const Json candidate = event.value("candidate", Json::object());
        CameraPeer *viewer = peer(from);
        if (!viewer || !candidate.is_object())
            return;
        // A missing, null or wrongly typed field stays nullopt. Turning it into 0 would be wrong,
        // as index 0 names the first media section.
        IceCandidate ice { QString::fromStdString(candidate.value("candidate", "")), std::nullopt, std::nullopt };
        if (candidate.contains("sdpMid") && candidate["sdpMid"].is_string())
            ice.sdpMid = QString::fromStdString(candidate["sdpMid"].get<std::string>());
        if (candidate.contains("sdpMLineIndex") && candidate["sdpMLineIndex"].is_number_integer())
            ice.sdpMLineIndex = candidate["sdpMLineIndex"].get<int>();
        viewer->addRemoteCandidate(ice);
    } else if (type == "monitor-command") {
        // Logged before it is applied, because applyCommand sends a status whose lastCommand is
        // read from the end of this list.
        commands.append(event);
        applyCommand(event);
    } else if (type == "talk-state") {
        talkStates.append(event);
        // Affects the sender's peer alone; a message without "active" switches talk audio off.
        if (CameraPeer *viewer = peer(from))
            viewer->setTalkAudioEnabled(event.value("active", false));
    }
}

void BrowserTestCamera::addViewer(const QString &clientId)
{
    _lastViewerId = clientId;
    auto created = std::make_unique<CameraPeer>(&_capture, WebRtcPeer::Config { {}, true });
    // Stays valid after the move below, which hands over ownership but leaves the peer where it
    // is.
    CameraPeer *viewer = created.get();
    _peers[clientId] = std::move(created); // a rejoin replaces the old peer
    connect(viewer, &WebRtcPeer::localDescriptionCreated, this, [this, clientId](const QString &type, const QString &sdp) {
        Json offer { { "type", "offer" }, { "target", toStdString(clientId) },
                     { "description", { { "type", toStdString(type) }, { "sdp", toStdString(sdp) } } },
                     { "selectedLullabyId", "default_lullaby" }, { "lullabyVolume", 0.65 },
                     { "lullabies", Json::array({ Json { { "id", "default_lullaby" }, { "name", "Default lullaby" } } }) } };
        sendSignal(offer);
        // Follows the offer at once, so a new viewer gets the camera's state even while the status
        // timer is off.
        sendStatus();
    });
    connect(viewer, &WebRtcPeer::localCandidateGathered, this, [this, clientId](const IceCandidate &candidate) {
        Json ice { { "candidate", toStdString(candidate.candidate) } };
        // Both keys are written even without a value, as JSON null, so the page finds the same
        // shape each time.
        ice["sdpMid"] = candidate.sdpMid ? Json(toStdString(*candidate.sdpMid)) : Json(nullptr);
        ice["sdpMLineIndex"] = candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json(nullptr);
        sendSignal(Json { { "type", "candidate" }, { "target", toStdString(clientId) }, { "candidate", ice } });
    });
    connect(viewer, &WebRtcPeer::errorRaised, this, [this](const QString &error) { errors << error; });
    // Started after the signals are connected, since an offer or candidate emitted before that
    // would be lost.
    if (!viewer->start())
        errors << QStringLiteral("the camera peer did not start");
}

void BrowserTestCamera::applyCommand(const Json &message)
{
    const QString command = QString::fromStdString(message.value("command", ""));
    const Json options = message.value("options", Json::object());
    // The object check comes first because value() throws on other types. Without a stop option a
    // command means start: white_noise alone sets the flag, and with {"stop": true} it clears it.
    const bool stop = options.is_object() && options.value("stop", false);
    if (command.startsWith(QLatin1String("lullaby:")))
        lullabyPlaying = !stop;
    else if (command == QLatin1String("white_noise"))
        whiteNoisePlaying = !stop;
    // Sent for commands that change no flag as well, so the page always sees its command come back
    // as lastCommand.
    sendStatus();
}
