#include "services/local_network/browser_viewer_page.h"

// A plain holding page until the full browser viewer is written; it is served exactly as that one will be.
const QByteArray &BrowserViewerPage::html()
{
    static const QByteArray page = QByteArrayLiteral(
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Velmora</title>"
        "<style>body{font-family:sans-serif;background:#101418;color:#e8eef2;margin:0;display:flex;"
        "align-items:center;justify-content:center;min-height:100vh}</style></head>\n"
        "<body><main><h1>Velmora</h1><p>The browser viewer is not available in this version.</p></main></body>\n"
        "</html>\n");
    return page;
}
