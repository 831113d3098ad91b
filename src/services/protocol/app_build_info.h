#pragma once

#include <QString>

/// What this build of the app says about itself in the client metadata.
struct AppBuildInfo
{
    QString appName;
    QString appPackageName;
    QString appVersion;
    QString appBuildNumber;
};
