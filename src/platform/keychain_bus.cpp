#include "platform/keychain_bus.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

#include <cstring>

#include <gio/gio.h>

namespace {

constexpr int kCallTimeoutMs = 3000;
// The names QtKeychain's Linux backends use: libsecret's Secret Service, then KWallet 6, 5 and 4.
constexpr const char *kServiceNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5",
                                         "org.kde.kwalletd"};

// Whether the bus daemon's list (ListNames or ListActivatableNames) holds one of the service names.
bool listHoldsAService(GDBusConnection *bus, const char *method)
{
    GVariant *reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, nullptr, G_VARIANT_TYPE("(as)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    if (!reply)
        return false;
    bool found = false;
    GVariantIter *names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const gchar *name = nullptr;
    while (!found && g_variant_iter_next(names, "&s", &name)) {
        for (const char *service : kServiceNames)
            found = found || std::strcmp(name, service) == 0;
    }
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

} // namespace

bool KeychainBus::hasKeychainService()
{
    // The same shared connection libsecret uses, found the same way (the address variable, the runtime folder's
    // bus, X11 autolaunch); when it cannot be had, no keychain job can succeed in this process.
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    const bool found = listHoldsAService(bus, "ListNames") || listHoldsAService(bus, "ListActivatableNames");
    g_object_unref(bus);
    return found;
}

#else

bool KeychainBus::hasKeychainService()
{
    return true;
}

#endif
