/*
 * Keeps each question from ask() until its answered() signal, which both an answer and a
 * withdrawal emit.
 */
#include "features/streaming/viewers/viewer_approvals.h"

ViewerApprovals::ViewerApprovals(QObject *parent)
    : QObject(parent)
{
}

ViewerApprovalRequest *ViewerApprovals::ask(
    const QString &clientId, const QString &deviceName, ViewerApprovalRequest::Done done)
{
    auto *request = new ViewerApprovalRequest(clientId, deviceName, std::move(done), this);
    _pending.append(request);
    connect(request, &ViewerApprovalRequest::answered, this, [this, request] {
        _pending.removeOne(request);
        // Deleted later, not here, because the request is still inside its own method, emitting
        // answered().
        request->deleteLater();
    });
    return request;
}

void ViewerApprovals::withdraw(const QString &clientId)
{
    // Admitting a viewer that has gone would leave a peer that nobody answers.
    for (ViewerApprovalRequest *request : QList<ViewerApprovalRequest *>(_pending)) {
        if (request->clientId() == clientId)
            request->withdraw();
    }
}

void ViewerApprovals::abandonAll()
{
    // Walks a copy: each abandon() emits answered(), whose slot removes the request from _pending
    // during the loop.
    for (ViewerApprovalRequest *request : QList<ViewerApprovalRequest *>(_pending))
        request->abandon();
}
