#pragma once

#include <QString>
#include <QUrl>

/**
 * Watch links of the public video site that the camera opens for a viewer's "play_video" command. The camera builds
 * the link itself from a checked video id; it never opens an address that a viewer sends.
 */
namespace OnlineVideoLink {

/// The video site's host.
inline const QString kSiteHost = QStringLiteral("www.youtube.com");
/// The site's name within any of its hosts (its subdomains count), and the host of its short links.
inline const QString kSiteHostName = QStringLiteral("youtube.com");
inline const QString kShortLinkHost = QStringLiteral("youtu.be");

/// Exactly eleven letters, digits, "_" or "-".
bool isValidVideoId(const QString &id);

/// https://<site host>/watch?v=<id>
QUrl watchUrl(const QString &videoId);

} // namespace OnlineVideoLink
