/*
 * Runs the asker once and refuses when it is unset or returns no answers, since an empty list
 * would otherwise pass the loop.
 */
#include "services/permissions/media_permissions.h"

bool MediaPermissions::requestCameraAndMicrophone(const Asker &asker)
{
    if (!asker)
        return false;
    const QList<Answer> answers = asker();
    if (answers.isEmpty())
        return false;
    for (Answer answer : answers) {
        if (answer != Answer::Granted && answer != Answer::Limited)
            return false;
    }
    return true;
}
