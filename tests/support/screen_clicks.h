#pragma once

// Clicks and looks on the X display a test shares with an app it started as a process of its own (no window
// manager: a window sits at the top-left corner): a click through the XTest extension, as a user's mouse makes
// it, and the place of a filled block of one colour in a screenshot.
#include <dlfcn.h>

#include <optional>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QtTest>

/// Moves the pointer to a screen position and, with `click`, makes a left click there, as a user's mouse would
/// (libXtst, loaded at run time).
inline bool pointAt(int x, int y, bool click)
{
    using Display = void;
    void *x11 = dlopen("libX11.so.6", RTLD_NOW);
    void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst)
        return false;
    auto openDisplay = reinterpret_cast<Display *(*)(const char *)>(dlsym(x11, "XOpenDisplay"));
    auto flush = reinterpret_cast<int (*)(Display *)>(dlsym(x11, "XFlush"));
    auto closeDisplay = reinterpret_cast<int (*)(Display *)>(dlsym(x11, "XCloseDisplay"));
    auto motion = reinterpret_cast<int (*)(Display *, int, int, int, unsigned long)>(
        dlsym(xtst, "XTestFakeMotionEvent"));
    auto button = reinterpret_cast<int (*)(Display *, unsigned, int, unsigned long)>(
        dlsym(xtst, "XTestFakeButtonEvent"));
    if (!openDisplay || !flush || !closeDisplay || !motion || !button)
        return false;
    Display *display = openDisplay(nullptr);
    if (!display)
        return false;
    motion(display, -1, x, y, 0);
    flush(display);
    if (click) {
        QTest::qWait(100);
        button(display, 1, 1, 0);
        button(display, 1, 0, 30);
        flush(display);
    }
    closeDisplay(display);
    return true;
}

/// A left click at a screen position.
inline bool clickOnScreen(int x, int y)
{
    return pointAt(x, y, true);
}

/// Asks the top-level window of that title to close, as a window manager's close button does (the
/// WM_DELETE_WINDOW message of the window's protocols; libX11, loaded at run time). False when no such window was
/// found.
inline bool closeWindowTitled(const char *title)
{
    using Display = void;
    using Window = unsigned long;
    using Atom = unsigned long;
    // XClientMessageEvent as Xlib lays it out, padded to the size of an XEvent (24 longs).
    struct ClientMessage
    {
        int type;
        unsigned long serial;
        int sendEvent;
        Display *display;
        Window window;
        Atom messageType;
        int format;
        long data[5];
        long pad[24];
    };
    constexpr int kClientMessage = 33;
    void *x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!x11)
        return false;
    auto openDisplay = reinterpret_cast<Display *(*)(const char *)>(dlsym(x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<int (*)(Display *)>(dlsym(x11, "XCloseDisplay"));
    auto rootWindow = reinterpret_cast<Window (*)(Display *)>(dlsym(x11, "XDefaultRootWindow"));
    auto queryTree = reinterpret_cast<int (*)(Display *, Window, Window *, Window *, Window **, unsigned *)>(
        dlsym(x11, "XQueryTree"));
    auto fetchName = reinterpret_cast<int (*)(Display *, Window, char **)>(dlsym(x11, "XFetchName"));
    auto internAtom = reinterpret_cast<Atom (*)(Display *, const char *, int)>(dlsym(x11, "XInternAtom"));
    auto sendEvent = reinterpret_cast<int (*)(Display *, Window, int, long, void *)>(dlsym(x11, "XSendEvent"));
    auto freeMemory = reinterpret_cast<int (*)(void *)>(dlsym(x11, "XFree"));
    auto flush = reinterpret_cast<int (*)(Display *)>(dlsym(x11, "XFlush"));
    if (!openDisplay || !closeDisplay || !rootWindow || !queryTree || !fetchName || !internAtom || !sendEvent
        || !freeMemory || !flush)
        return false;
    Display *display = openDisplay(nullptr);
    if (!display)
        return false;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    bool sent = false;
    if (queryTree(display, rootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            char *name = nullptr;
            if (!fetchName(display, children[i], &name) || !name)
                continue;
            const bool wanted = qstrcmp(name, title) == 0;
            freeMemory(name);
            if (!wanted)
                continue;
            ClientMessage message {};
            message.type = kClientMessage;
            message.window = children[i];
            message.messageType = internAtom(display, "WM_PROTOCOLS", 0);
            message.format = 32;
            message.data[0] = long(internAtom(display, "WM_DELETE_WINDOW", 0));
            message.data[1] = 0; // CurrentTime
            sent = sendEvent(display, children[i], 0, 0, &message) != 0 || sent;
        }
        if (children)
            freeMemory(children);
    }
    flush(display);
    closeDisplay(display);
    return sent;
}

/// The middle of the topmost wide block of pixels in exactly `colour` (the filled start button in the theme's
/// primary colour, above any other filled button of the home), and the last row of that block.
struct Block
{
    QPoint centre;
    int bottom = 0;
};
inline std::optional<Block> topBlockOf(const QImage &shot, QColor colour)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    qint64 sumX = 0;
    qint64 sumY = 0;
    qint64 count = 0;
    int bottom = -1;
    // Only solid runs of at least 41 pixels count, so neither the brand mark's touches of the same colour nor text in
    // it (the intro's title) pull the point away or pass for the button; the block ends at the first row without one.
    constexpr int kRun = 41;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        qint64 inRow = 0;
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = (row[x] | 0xff000000) == (wanted | 0xff000000) ? run + 1 : 0;
            if (run >= kRun) {
                sumX += x - kRun / 2;
                sumY += y;
                ++inRow;
            }
        }
        count += inRow;
        if (inRow > 0)
            bottom = y;
        else if (bottom >= 0)
            break;
    }
    if (count < 200)
        return std::nullopt;
    return Block { QPoint(int(sumX / count), int(sumY / count)), bottom };
}

