#pragma once

#include <functional>

#include <QList>

/**
 * The camera and microphone permission request. A desktop has no prompt: the caller's asker answers for each
 * device (the camera screen's asker counts access as granted when the capture devices, or the test source where
 * asked for, open).
 */
class MediaPermissions
{
public:
    enum class Answer { Granted, Limited, Denied, PermanentlyDenied, Restricted };
    /// Answers for the camera and the microphone, in one request.
    using Asker = std::function<QList<Answer>()>;

    /// True when every answer is granted or limited (and there is at least one).
    static bool requestCameraAndMicrophone(const Asker &asker);
};
