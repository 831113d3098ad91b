/*
 * Builds the fixed example texts of a help page and puts a given text on the clipboard; the
 * examples depend on no state, so the functions are static.
 */
#include "features/settings/custom_server_help_state.h"

#include "platform/desktop_share.h"

namespace {

// The word the user replaces with the address of the computer that runs the server.
const QString kServerPlaceholder = QStringLiteral("<server>");

QVariantMap example(const char *labelKey, const QString &value)
{
    // The label goes out as a key rather than as translated text, so the list can stay constant
    // when the language changes.
    return { { QStringLiteral("labelKey"), QLatin1String(labelKey) }, { QStringLiteral("value"), value } };
}

} // namespace

QString CustomServerHelpState::dockerCommand()
{
    return QStringLiteral("docker run --rm -it --network=host bluenviron/mediamtx:1");
}

QString CustomServerHelpState::publishUrlExample()
{
    return QStringLiteral("http://") + kServerPlaceholder + QStringLiteral(":8889/{streamId}/whip");
}

QString CustomServerHelpState::playbackUrlExample()
{
    return QStringLiteral("http://") + kServerPlaceholder + QStringLiteral(":8889/{streamId}");
}

QVariantList CustomServerHelpState::examples()
{
    return { example("dockerCommand", dockerCommand()), example("customStreamingPublishUrl", publishUrlExample()),
             example("customStreamingPlaybackUrl", playbackUrlExample()) };
}

void CustomServerHelpState::copy(const QString &text)
{
    DesktopShare::putText(text);
}
