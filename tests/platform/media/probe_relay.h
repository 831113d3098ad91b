#pragma once

#include <QList>
#include <QProcess>

#include <optional>

#include <nlohmann/json.hpp>

/// The signalling relay between a camera and a viewer media_probe process: it passes each line one process writes
/// to the other, and keeps what each wrote.
struct ProbeRelay
{
    using Json = nlohmann::json;

    QProcess *camera;
    QProcess *viewer;
    QList<Json> fromViewer;
    QList<Json> fromCamera;

    static QList<Json> readLines(QProcess *process)
    {
        QList<Json> lines;
        while (process->canReadLine()) {
            const Json message = Json::parse(process->readLine().toStdString(), nullptr, false);
            if (message.is_object())
                lines << message;
        }
        return lines;
    }

    void pump()
    {
        for (Json &message : readLines(camera)) {
            fromCamera << message;
            const std::string type = message.value("type", "");
            if (type == "offer" || type == "candidate")
                viewer->write(QByteArray::fromStdString(message.dump() + "\n"));
        }
        for (Json &message : readLines(viewer)) {
            fromViewer << message;
            const std::string type = message.value("type", "");
            if (type == "answer" || type == "candidate") {
                message["id"] = 1;
                camera->write(QByteArray::fromStdString(message.dump() + "\n"));
            }
        }
    }

    std::optional<Json> lastFromViewer(const std::string &type) const
    {
        for (auto it = fromViewer.crbegin(); it != fromViewer.crend(); ++it) {
            if (it->value("type", "") == type)
                return *it;
        }
        return std::nullopt;
    }
};
