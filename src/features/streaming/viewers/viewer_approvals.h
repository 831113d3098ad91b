#pragma once

#include <set>

#include <QList>
#include <QObject>
#include <QString>

#include "features/streaming/viewers/viewer_approval_request.h"

/**
 * The camera's questions to the user about viewers that ask to watch, and the devices admitted in this session. A
 * device admitted once is not asked again until the screen closes; a denied one is asked again on its next join.
 * The question of a viewer that leaves is withdrawn unanswered; one still open when the screen closes is
 * abandoned, which counts as a denial.
 *
 * Lives on the UI thread, owned by the camera screen. Each question is owned here until it has been answered.
 */
class ViewerApprovals : public QObject
{
    Q_OBJECT
public:
    explicit ViewerApprovals(QObject *parent = nullptr);

    /// The user is asked unless approval is off, the device is trusted, or it was admitted in this session.
    bool mustAsk(const QString &deviceId, bool approvalRequired, bool trusted) const
    {
        return approvalRequired && !trusted && !_admittedDevices.contains(deviceId);
    }
    void admitted(const QString &deviceId) { _admittedDevices.insert(deviceId); }

    /// A new question about the viewer `clientId`; `done` gets the answer, none when it was abandoned.
    ViewerApprovalRequest *ask(const QString &clientId, const QString &deviceName, ViewerApprovalRequest::Done done);
    /// The viewer went away: its questions close, and nothing follows them.
    void withdraw(const QString &clientId);
    void abandonAll();
    const QList<ViewerApprovalRequest *> &pending() const { return _pending; }

private:
    QList<ViewerApprovalRequest *> _pending;
    std::set<QString> _admittedDevices;
};
