#include "platform/http_deadline.h"

#include <QTimer>

namespace {
constexpr const char *kTimedOutProperty = "velmoraDeadlinePassed";
}

namespace HttpDeadline {

void apply(QNetworkReply *reply, std::chrono::milliseconds deadline)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        if (reply->isFinished())
            return;
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(deadline);
}

bool timedOut(const QNetworkReply *reply)
{
    return reply->property(kTimedOutProperty).toBool();
}

} // namespace HttpDeadline
