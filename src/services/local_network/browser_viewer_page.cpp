#include "services/local_network/browser_viewer_page.h"

#include <QFile>

#include "services/services_log.h"

// The page is kept as a plain HTML file compiled into the program, so that it can be read, linted and opened in
// a browser as it is; it is read once and then served from memory.
const QByteArray &BrowserViewerPage::html()
{
    static const QByteArray page = [] {
        QFile file(QStringLiteral(":/local_network/browser_viewer_page.html"));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcServices) << "the browser viewer page is missing from the program's resources";
            return QByteArray();
        }
        return file.readAll();
    }();
    return page;
}
