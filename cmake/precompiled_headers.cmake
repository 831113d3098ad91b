# Precompiled headers: the Qt, GStreamer and JSON headers that nearly every file of a layer includes are parsed once
# per layer library (and once for all the test programs) instead of once per file. Only library headers are listed,
# never our own, so an edit to one of ours rebuilds no precompiled header, and the generated header names no path
# of this checkout (the compiler cache then serves one checkout's headers to another).

# Measured on this project with GCC 12 (17 December 2026) the headers are large (265 MB for features, 365 MB for
# the GUI tests), every file compiled with one reads all of it, and even a compiler-cache hit hashes the whole
# header: a build's system time grew to nearly its user time. Whether they pay off against a build without them
# is still to be measured on a two-core machine.
option(VELMORA_PRECOMPILED_HEADERS "Compile with the layers' and the tests' precompiled headers" OFF)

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
