#pragma once

#include <QByteArray>

/// The page a browser on the local network gets at "/" and at the watch link: one constant UTF-8 HTML text.
class BrowserViewerPage
{
public:
    static const QByteArray &html();
};
