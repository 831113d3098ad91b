#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/**
 * One question to the user: may this viewer device watch? The camera screen's view shows it as a modal dialog
 * (device name, message, "never ask again" box, deny and allow) and answers through approve() or deny(). A focus
 * change never answers it. The first answer counts; later ones are ignored. A request that is never answered
 * (the screen closed) is answered "nothing" by its owner, which counts as a denial. The view closes the dialog on
 * answered(), also when the request was withdrawn.
 */
class ViewerApprovalRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the camera screen's state")
    Q_PROPERTY(QString deviceName READ deviceName CONSTANT)
    Q_PROPERTY(QString clientId READ clientId CONSTANT)

public:
    struct Answer
    {
        bool allow = false;
        bool trustDevice = false;
    };
    using Done = std::function<void(std::optional<Answer>)>;

    ViewerApprovalRequest(const QString &clientId, const QString &deviceName, Done done, QObject *parent = nullptr)
        : QObject(parent)
        , _clientId(clientId)
        , _deviceName(deviceName)
        , _done(std::move(done))
    {
    }

    const QString &clientId() const { return _clientId; }
    const QString &deviceName() const { return _deviceName; }
    bool isAnswered() const { return !_done; }

    /// "Allow"; `trustDevice` is the "never ask again" box.
    Q_INVOKABLE void approve(bool trustDevice) { _finish(Answer { true, trustDevice }); }
    Q_INVOKABLE void deny() { _finish(Answer { false, false }); }
    /// No answer could be had (the screen is gone).
    void abandon() { _finish(std::nullopt); }
    /// The viewer went away before the user answered: the dialog closes and nothing follows.
    void withdraw()
    {
        if (_done) {
            _done = nullptr;
            Q_EMIT answered();
        }
    }

Q_SIGNALS:
    void answered();

private:
    void _finish(std::optional<Answer> answer)
    {
        if (Done done = std::move(_done)) {
            _done = nullptr;
            done(answer);
            Q_EMIT answered();
        }
    }

    QString _clientId;
    QString _deviceName;
    Done _done;
};
