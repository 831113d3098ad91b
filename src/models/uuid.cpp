#include "models/uuid.h"

#include <QUuid>

QString newUuidV4()
{
    // QUuid::createUuid draws from the system's random source and sets version 4 and the RFC 4122 variant.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool isUuidText(const QString &text)
{
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}
