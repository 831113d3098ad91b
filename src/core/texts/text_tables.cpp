/*
 * Gathers the separate per-language tables into two lists, each pairing a language code with a
 * view of its entries.
 */
#include "core/texts/text_tables.h"

#include <array>

namespace texts {

std::span<const LanguageTable> baseTables()
{
    // Static because the returned span only points at this array. The size is written out: a sixth
    // row needs it raised to compile, while too large a size leaves rows with an empty code at the
    // end.
    static const std::array<LanguageTable, 5> tables { {
        { "en", englishBase() },
        { "nl", dutchBase() },
        { "de", germanBase() },
        { "fr", frenchBase() },
        { "es", spanishBase() },
    } };
    return tables;
}

std::span<const LanguageTable> overlayTranslations()
{
    static const std::array<LanguageTable, 16> tables { {
        { "en", englishOverlay() },
        { "nl", dutchOverlay() },
        { "de", germanOverlay() },
        { "fr", frenchOverlay() },
        { "es", spanishOverlay() },
        { "it", italianOverlay() },
        { "pt", portugueseOverlay() },
        { "hi", hindiOverlay() },
        { "id", indonesianOverlay() },
        { "ja", japaneseOverlay() },
        { "ko", koreanOverlay() },
        { "ru", russianOverlay() },
        { "tr", turkishOverlay() },
        { "vi", vietnameseOverlay() },
        { "ar", arabicOverlay() },
        { "zh", chineseOverlay() },
    } };
    return tables;
}

} // namespace texts
