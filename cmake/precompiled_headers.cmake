# Precompiled headers: the Qt, GStreamer and JSON headers that nearly every file of a layer includes are parsed once
# per layer library (and once for all the test programs) instead of once per file. Only library headers are listed,
# never our own, so an edit to one of ours rebuilds no precompiled header, and the generated header names no path
# of this checkout (the compiler cache then serves one checkout's headers to another).

# Off by default. Measured on this project (17 December 2026), one features file: GCC 12's header is 252 MB, and a
# file compiled with it saves 2.3 s of user time but pays 3.4 s more of system time (GCC maps the whole header into
# every compile). Clang's header is 37 MB and saves about a quarter of a file's CPU (9.2 s against 12.0 s), but it
# records the checkout's absolute paths, so a file compiled with it is a compiler-cache miss in every other
# checkout: a fresh clone (CI's) compiled all of its files anew (2 hits in its first 230 compiles) where, without
# the header, it is served from the cache that the last build of the same sources filled.
set(velmora_pch_default OFF)
option(VELMORA_PRECOMPILED_HEADERS "Compile with the layers' and the tests' precompiled headers" ${velmora_pch_default})

set(VELMORA_PCH_CORE
    <algorithm> <functional> <memory> <optional> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QPointer> <QString> <QStringList>
    <QTimer> <QUrl> <QVariant> <QVariantList> <QVariantMap>)
set(VELMORA_PCH_JSON <nlohmann/json.hpp>)
set(VELMORA_PCH_NETWORK <QHostAddress> <QNetworkAccessManager> <QNetworkReply> <QTcpSocket>)
set(VELMORA_PCH_MEDIA <QColor> <QImage> <gst/gst.h>)
set(VELMORA_PCH_QUICK <QtQml/qqmlregistration.h> <QQmlComponent> <QQmlEngine> <QQuickItem> <QQuickWindow>)
set(VELMORA_PCH_TEST <QtTest> <QSignalSpy> <QTemporaryDir> <QProcess>)
set(VELMORA_PCH_TEST_QUICK <QGuiApplication> <QQmlApplicationEngine>)

# velmora_precompile_layer(<target> <set>...): the named header sets (CORE, JSON, NETWORK, MEDIA, QUICK, TEST, TEST_QUICK) as
# the target's precompiled header.
function(velmora_precompile_layer target)
    set(headers)
    foreach(set IN LISTS ARGN)
        list(APPEND headers ${VELMORA_PCH_${set}})
    endforeach()
    if(VELMORA_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${headers})
    endif()
endfunction()

# velmora_reuse_precompiled_header(<target> <owner>): <target> compiles with <owner>'s precompiled header (the
# two must be compiled with the same macros).
function(velmora_reuse_precompiled_header target owner)
    if(VELMORA_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
endfunction()
