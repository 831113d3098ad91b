#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

/// The console form in which every line says its type and category, so that QML's warnings stand apart from the
/// app's own lines: set it as QT_MESSAGE_PATTERN in the environment of a program that a test starts.
inline constexpr auto kTypedMessagePattern = "[%{type}|%{category}] %{message}";

inline void printMessageTypes(QProcessEnvironment &env)
{
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QString::fromLatin1(kTypedMessagePattern));
}

/// The QML engine's and Qt Quick's warnings among the lines of a console printed in that form: its categories,
/// its classes' messages, and any message that names a QML file.
inline QStringList qmlWarnings(const QByteArray &console)
{
    static const QRegularExpression line(QStringLiteral(R"(^\[(warning|critical|fatal)\|([^\]]*)\] (.*)$)"));
    QStringList found;
    for (const QByteArray &raw : console.split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(raw));
        if (!match.hasMatch())
            continue;
        const QString category = match.captured(2);
        const QString message = match.captured(3);
        const bool qml = category == QLatin1String("qml") || category == QLatin1String("js")
            || category.startsWith(QLatin1String("qt.qml")) || category.startsWith(QLatin1String("qt.quick"))
            || message.startsWith(QLatin1String("QQml")) || message.startsWith(QLatin1String("QQuick"))
            || message.contains(QLatin1String(".qml:"));
        if (qml)
            found << QString::fromUtf8(raw);
    }
    return found;
}
