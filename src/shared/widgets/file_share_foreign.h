#pragma once

#include <QtQml/qqml.h>

#include "platform/file_share.h"

// The platform layer has no QML dependency; this makes the desktop share known to QML by name.
struct FileShareForeign
{
    Q_GADGET
    QML_FOREIGN(FileShare)
    QML_NAMED_ELEMENT(FileShare)
    QML_UNCREATABLE("made by the screen that shares")
};
