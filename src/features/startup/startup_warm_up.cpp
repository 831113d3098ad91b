#include "features/startup/startup_warm_up.h"

#include <QFontDatabase>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's own slot for the context that Qt::AA_ShareOpenGLContexts would make (exported by Qt GUI, declared in no
// public header). The web engine and the scene graph of every window made afterwards read it; the flag itself is
// left unset, as Qt would then make the context on the UI thread inside the application object.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

StartupWarmUp::StartupWarmUp()
    : _shareContext(std::make_unique<QOpenGLContext>())
{
    // The context object lives on the UI thread from here on; only its driver-side creation runs on the thread.
    QOpenGLContext *context = _shareContext.get();
    _contextMaker = std::thread([context] {
        context->setFormat(QSurfaceFormat::defaultFormat());
        context->create();
    });
    // The first text of the intro asks for the font list (fontconfig's set-up and every installed font).
    _fontLister = std::thread([] { (void)QFontDatabase::families(); });
}

StartupWarmUp::~StartupWarmUp()
{
    finish();
    if (qt_gl_global_share_context() == _shareContext.get())
        qt_gl_set_global_share_context(nullptr);
}

void StartupWarmUp::finish()
{
    if (_fontLister.joinable())
        _fontLister.join();
    if (!_contextMaker.joinable())
        return;
    _contextMaker.join();
    qt_gl_set_global_share_context(_shareContext.get());
}
