#pragma once
// The message catalogue: user-visible texts looked up by key at the moment they are needed.
// English is built in and available from the first instruction; a language switch replaces
// every text at once. A carriage return inside a text is a line break.

#include <string>
#include <string_view>
#include <unordered_map>

namespace quenby {

// The text of a key in the current language; a key the language lacks falls back to English, and a
// key no catalogue holds gives the key itself (so a missing text is visible, never a crash).
std::string Msg(std::string_view key);
bool HasMessage(std::string_view key);

// The built-in English catalogue: key -> text.
const std::unordered_map<std::string, std::string>& EnglishMessages();

// Replaces the current language's texts (a language module's catalogue); an empty map restores
// English.
void SetLanguageMessages(std::unordered_map<std::string, std::string> texts);

} // namespace quenby
