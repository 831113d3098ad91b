#pragma once

#include <chrono>

#include <QNetworkReply>

/**
 * A whole-request deadline for a reply: QNetworkRequest::setTransferTimeout only limits inactivity, so a server
 * that trickles bytes (or accepts and never answers) would hold a request for ever. When the deadline passes first,
 * the reply is aborted (it finishes with QNetworkReply::OperationCanceledError) and marked so that
 * `timedOut(reply)` tells a time-out from other cancellations.
 */
namespace HttpDeadline {

void apply(QNetworkReply *reply, std::chrono::milliseconds deadline);
bool timedOut(const QNetworkReply *reply);

} // namespace HttpDeadline
