#pragma once

#include <span>
#include <string_view>

/**
 * The text tables compiled into the program: one base table per fully translated language and one small overlay per
 * language whose overlay translations win over its base table. Texts are UTF-8; placeholders in braces ({count},
 * {minutes}, ...) are left for the caller to fill.
 */
namespace texts {

struct TextEntry
{
    std::string_view key;
    std::string_view text;
};

using TextTable = std::span<const TextEntry>;

struct LanguageTable
{
    std::string_view code;
    TextTable entries;
};

/** Base tables of en, nl, de, fr and es, English first. */
std::span<const LanguageTable> baseTables();

/**
 * Overlay translations, in overlay order, English first. The English entry is the whole English overlay; every other
 * entry holds only that language's own overlay translations (the English overlay is laid under it by the lookup).
 */
std::span<const LanguageTable> overlayTranslations();

TextTable englishBase();
TextTable englishOverlay();
TextTable dutchBase();
TextTable dutchOverlay();
TextTable germanBase();
TextTable germanOverlay();
TextTable frenchBase();
TextTable frenchOverlay();
TextTable spanishBase();
TextTable spanishOverlay();
TextTable italianOverlay();
TextTable portugueseOverlay();
TextTable hindiOverlay();
TextTable indonesianOverlay();
TextTable japaneseOverlay();
TextTable koreanOverlay();
TextTable russianOverlay();
TextTable turkishOverlay();
TextTable vietnameseOverlay();
TextTable arabicOverlay();
TextTable chineseOverlay();

} // namespace texts
