#pragma once

#include <optional>

#include <QString>

class QUrl;

/**
 * The camera station's running stream, made when a session starts, and the rule that turns a stream into the web
 * viewer link "<public viewer base>/watch/<streamId>?code=<code>".
 *
 * The public viewer site and the product's own host names are build settings (VELMORA_DEFAULT_PUBLIC_VIEWER_BASE,
 * VELMORA_OWN_HOSTS); the environment variable VELMORA_PUBLIC_VIEWER_BASE overrides the site at run time.
 */
class StreamSession
{
public:
    struct Fields
    {
        QString streamId {};
        QString code {};
        QString serverHttp {};
        QString serverWs {};
        std::optional<QString> routerHttp {}; ///< our own API server, when the cloud allocation succeeded
        QString childId {};
        QString childName {};

        bool operator==(const Fields &other) const = default;
    };

    explicit StreamSession(Fields fields)
        : _f(std::move(fields))
    {
    }

    const QString &streamId() const { return _f.streamId; }
    const QString &code() const { return _f.code; }
    const QString &serverHttp() const { return _f.serverHttp; }
    const QString &serverWs() const { return _f.serverWs; }
    const std::optional<QString> &routerHttp() const { return _f.routerHttp; }
    const QString &childId() const { return _f.childId; }
    const QString &childName() const { return _f.childName; }

    QString webUrl() const;

    /// The public viewer base of routerHttp (when given and not blank), else of serverHttp, then "/watch/<streamId>
    /// ?code=<code>". Stream id and code go in as they are: other link builders and readers expect them unescaped.
    static QString webUrlFor(const QString &code, const QString &serverHttp, const QString &streamId,
        const std::optional<QString> &routerHttp = std::nullopt);
    /// The public viewer site for the product's own hosts, else the address's origin; an address without a host
    /// is returned trimmed and otherwise unchanged. Never fails.
    static QString publicViewerBaseFor(const QString &address);
    /// The public viewer site's base: an https origin without a trailing slash.
    static QString publicViewerSite();

    bool operator==(const StreamSession &other) const = default;

private:
    static QString _origin(const QUrl &uri);

    Fields _f;
};
