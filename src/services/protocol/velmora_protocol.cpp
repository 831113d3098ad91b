/*
 * Builds the JSON metadata a client sends about itself from build constants, device facts and the
 * caller's identity. clientMetadata() gathers the parts: buildInfo() supplies the app fields, and
 * deviceInfo() asks a replaceable source and fills whatever it lacks. The source is state shared
 * by the whole process, so a change through setDeviceFactsSource() affects later calls everywhere.
 * Device facts are read afresh each time, not cached.
 */
#include "services/protocol/velmora_protocol.h"

#include <QFile>
#include <QOperatingSystemVersion>
#include <QSysInfo>

namespace {

// Both capabilities() and clientMetadata() read this table, so an entry added here appears in
// each, in this order.
const char *const kCapabilities[] = {
    "webrtc-av",
    "two-way-talk",
    "viewer-approval",
    "audio-meter",
    "motion-meter",
    "lullaby-control",
    "night-light",
    "stream-settings",
    "local-network-viewer",
};

// Returning a reference to the local static lets deviceInfo() call the source and
// setDeviceFactsSource() replace it, and the default is set up on first use whatever the start-up
// order.
VelmoraProtocol::DeviceFactsSource &deviceFactsSource()
{
    static VelmoraProtocol::DeviceFactsSource source = &VelmoraProtocol::readPlatformDeviceFacts;
    return source;
}

QString ownPlatformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType(); // "linux", "darwin", "freebsd"...
#endif
}

QString readTrimmedFile(const QString &path)
{
    // A file that is missing or unreadable gives an empty string, which the caller replaces with
    // "unknown". At most 256 bytes are read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(256)).trimmed();
}

QString orFallback(const QString &value, const QString &fallback)
{
    // Blank text counts as missing, but a usable value is returned as it came, surrounding spaces
    // included.
    return value.trimmed().isEmpty() ? fallback : value;
}

} // namespace

std::optional<ClientDeviceInfo> VelmoraProtocol::readPlatformDeviceFacts()
{
    const QString host = QSysInfo::machineHostName();
#if defined(Q_OS_WIN)
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    // Qt reports unknown version parts as negative. Without a major number the facts are dropped
    // as a whole; an unknown minor or micro part becomes 0, so 10 alone reads "10.0.0".
    if (os.majorVersion() < 0)
        return std::nullopt;
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(os.majorVersion())
                                .arg(qMax(os.minorVersion(), 0))
                                .arg(qMax(os.microVersion(), 0));
    return ClientDeviceInfo { ownPlatformName(), version, QStringLiteral("Microsoft"), host };
#else
    const QString release = QSysInfo::kernelVersion();
    if (release.isEmpty() || host.isEmpty())
        return std::nullopt;
    // The board vendor names the maker on PCs; virtual machines and many boards leave it empty.
    const QString vendor = readTrimmedFile(QStringLiteral("/sys/class/dmi/id/board_vendor"));
    // The host name serves as the device model, since ClientDeviceInfo takes its fields in the
    // order platform, version, manufacturer, model.
    return ClientDeviceInfo { ownPlatformName(), release, orFallback(vendor, QStringLiteral("unknown")), host };
#endif
}

void VelmoraProtocol::setDeviceFactsSource(DeviceFactsSource source)
{
    // An empty function restores the built-in reader, so deviceInfo() always has something to
    // call.
    deviceFactsSource() = source ? std::move(source) : &VelmoraProtocol::readPlatformDeviceFacts;
}

ClientDeviceInfo VelmoraProtocol::deviceInfo()
{
    std::optional<ClientDeviceInfo> facts;
    // A source that throws is treated like one that found nothing, so metadata can still be built.
    try {
        facts = deviceFactsSource()();
    } catch (...) {
        facts.reset();
    }
    const QString unknown = QStringLiteral("unknown");
    if (!facts)
        return ClientDeviceInfo { ownPlatformName(), unknown, unknown, unknown };
    // Each field falls back by itself: a source that knows only the version keeps it, while the
    // maker and model become "unknown".
    return ClientDeviceInfo { orFallback(facts->platform, ownPlatformName()), orFallback(facts->osVersion, unknown),
        orFallback(facts->deviceManufacturer, unknown), orFallback(facts->deviceModel, unknown) };
}

// The VELMORA_ macros must expand to string literals, because QStringLiteral accepts nothing else.
AppBuildInfo VelmoraProtocol::buildInfo()
{
    // The build writes these; a build that left one empty reports the stock values instead.
    const QString name = QStringLiteral(VELMORA_APP_NAME);
    const QString package = QStringLiteral(VELMORA_APP_PACKAGE);
    const QString version = QStringLiteral(VELMORA_APP_VERSION);
    const QString build = QStringLiteral(VELMORA_APP_BUILD_NUMBER);
    if (name.isEmpty() || package.isEmpty() || version.isEmpty() || build.isEmpty())
        return AppBuildInfo { QStringLiteral("Velmora"), QStringLiteral("com.morrowfen.velmora"),
            QStringLiteral("1.0.0"), QStringLiteral("1") };
    return AppBuildInfo { name, package, version, build };
}

QStringList VelmoraProtocol::capabilities()
{
    QStringList list;
    for (const char *capability : kCapabilities)
        list.append(QString::fromUtf8(capability));
    return list;
}

Json VelmoraProtocol::clientMetadata(
    const QString &deviceId, const QString &deviceName, const QString &clientRole, const Json &extra)
{
    const AppBuildInfo build = buildInfo();
    const ClientDeviceInfo device = deviceInfo();
    Json capabilityList = Json::array();
    for (const char *capability : kCapabilities)
        capabilityList.push_back(capability);

    Json metadata = Json::object();
    // The platform name fills both "platform" and "osName".
    metadata["platform"] = toStdString(device.platform);
    metadata["osName"] = toStdString(device.platform);
    metadata["osVersion"] = toStdString(device.osVersion);
    metadata["deviceManufacturer"] = toStdString(device.deviceManufacturer);
    metadata["deviceModel"] = toStdString(device.deviceModel);
    metadata["appName"] = toStdString(build.appName);
    metadata["appVersion"] = toStdString(build.appVersion);
    metadata["appBuildNumber"] = toStdString(build.appBuildNumber);
    metadata["appPackageName"] = toStdString(build.appPackageName);
    metadata["protocolVersion"] = kProtocolVersion;
    metadata["minProtocolVersion"] = kMinProtocolVersion;
    metadata["capabilities"] = std::move(capabilityList);
    metadata["clientRole"] = toStdString(clientRole);
    metadata["deviceId"] = toStdString(deviceId);
    metadata["deviceName"] = toStdString(deviceName);
    // Applied last, so the caller's entries win: an extra "deviceName" replaces the one set above.
    // Anything but an object, such as null, is ignored.
    if (extra.is_object()) {
        // ordered_json keeps an existing key where it is when its value is replaced.
        for (const auto &[key, value] : extra.items())
            metadata[key] = value;
    }
    return metadata;
}

Json VelmoraProtocol::routeMetadata(const QString &deviceId, const QString &deviceName)
{
    // Takes the same path as other metadata, with the role fixed to "viewer", so new fields in
    // clientMetadata() appear here too.
    return clientMetadata(deviceId, deviceName, QStringLiteral("viewer"));
}
