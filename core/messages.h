#pragma once
// The message catalogue: user-visible texts looked up by key at the moment they are needed.
// English is built in and available from the first instruction; a language switch replaces
// every text at once. A carriage return inside a text is a line break.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quenby {

// The text of a key in the current language; a key the language lacks falls back to English, and a
// key no catalogue holds gives the key itself (so a missing text is visible, never a crash).
std::string Msg(std::string_view key);
// True when the current language or the English catalogue holds the key.
bool HasMessage(std::string_view key);

// The built-in English catalogue: key -> text.
const std::unordered_map<std::string, std::string>& EnglishMessages();

// Replaces the current language's texts (a language module's catalogue); an empty map restores
// English.
void SetLanguageMessages(std::unordered_map<std::string, std::string> texts);

// One entry of the built-in English table.
struct MessageEntry {
    std::string_view key;
    std::string_view text;
};
// The built-in English table, constant data that needs no start-up code, so even the earliest
// failure can look up its text.
std::span<const MessageEntry> EnglishMessageTable();

} // namespace quenby
