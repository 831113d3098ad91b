#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

/**
 * Takes the place of the desktop's handlers for some URL schemes while it lives: what the app asks the desktop
 * to open is recorded instead of opened. List this header among a test's sources (it needs moc).
 */
class RecordedUrls : public QObject
{
    Q_OBJECT
public:
    explicit RecordedUrls(QStringList schemes = { QStringLiteral("http"), QStringLiteral("https"),
                              QStringLiteral("mailto") })
        : _schemes(std::move(schemes))
    {
        for (const QString &scheme : _schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~RecordedUrls() override
    {
        for (const QString &scheme : _schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }

private:
    QStringList _schemes;
};
