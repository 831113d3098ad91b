#pragma once

#include <QString>

/// A new random UUID version 4 in its 36-character lower-case text form.
QString newUuidV4();

/// True for the 36-character text form of any UUID (either case).
bool isUuidText(const QString &text);
