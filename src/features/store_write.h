#pragma once

#include <functional>

#include <QString>

class AppState;

/**
 * The one way a screen stores a change through AppState. A write that fails (a full or read-only disk, a refusing
 * keychain) raises StoreError after AppState has put every field back; here it stops: it is logged and handed to
 * the screen, which says so on its page and re-reads the state. So no failed write leaves an invokable, a timer or
 * a network handler and ends the app. UI thread only.
 */
namespace StoreWrite {

/// The error of a write that failed, for the page; empty when there is nothing to say.
using Failed = std::function<void(const QString &error)>;

/// Runs `write`, a change of AppState. True when it was stored; false when it raised StoreError, which is logged
/// with `what` and given to `failed`.
bool run(const char *what, const std::function<void()> &write, const Failed &failed = {});

/// The page's text for a change that could not be stored: the text of `key` in the app's language, labelled with
/// the error ("Could not save the setting: …").
QString failureText(
    const AppState &state, const QString &error, const QString &key = QStringLiteral("settingsSaveFailed"));

} // namespace StoreWrite
