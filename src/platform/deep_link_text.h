#pragma once

#include <QString>

/**
 * The text of a link the system hands the app. A "velmora:" URI (what a browser passes on for the app's scheme)
 * carries a pairing text after the colon, percent-encoded; it is decoded here. Any other text passes as it is.
 */
class DeepLinkText
{
public:
    static constexpr const char *kScheme = "velmora";

    static QString fromArgument(const QString &argument);
};
