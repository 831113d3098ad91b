#pragma once

#include <QtQml/qqml.h>

#include "core/app_state.h"
#include "core/app_texts.h"

// The core layer has no QML dependency; these make its state objects known to QML by name, so that views can
// declare properties of their types.
struct AppStateForeign
{
    Q_GADGET
    QML_FOREIGN(AppState)
    QML_NAMED_ELEMENT(AppState)
    QML_UNCREATABLE("Made by main()")
};

struct AppTextsForeign
{
    Q_GADGET
    QML_FOREIGN(AppTexts)
    QML_NAMED_ELEMENT(AppTexts)
    QML_UNCREATABLE("Made by the app shell")
};
