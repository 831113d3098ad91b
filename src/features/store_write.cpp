/*
 * Runs a state change and turns a StoreError into a log line, a callback and a false result;
 * failureText() builds the message that a page can show for it.
 */
#include "features/store_write.h"

#include <QLocale>

#include "core/app_localizations.h"
#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/features_log.h"
#include "platform/store_error.h"

namespace StoreWrite {

bool run(const char *what, const std::function<void()> &write, const Failed &failed)
{
    try {
        write();
        return true;
    } catch (const StoreError &error) {
        // Only StoreError stops here; any other exception passes on to the caller.
        qCWarning(lcFeatures).noquote() << "Velmora could not store" << what << "-" << error.message();
        // The callback is optional, and calling an empty std::function would throw.
        if (failed)
            failed(error.message());
        return false;
    }
}

QString failureText(const AppState &state, const QString &error, const QString &key)
{
    // Without a stored locale the system's is used, so the message still gets a language.
    const QString language = state.localeCode().isEmpty() ? QLocale::system().name() : state.localeCode();
    const AppLocalizations texts(language);
    return AppTexts::labelledText(texts.t(key), error, texts.languageCode());
}

} // namespace StoreWrite
