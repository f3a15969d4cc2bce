#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Reading a compiled message catalogue (a gettext ".mo" file) backwards:
// from the translated texts to the original ones, so that a text the
// program shows in the user's language can also be found by its English.
namespace tcc {

// The original texts of each translation in the catalogue's bytes, both
// without their mnemonic marks and trimmed ("延迟(_D)：" from "_Delay:" is
// found under "延迟：" and gives "Delay:").  Contexts are dropped; each form
// of a plural translation leads to the singular and the plural original.
// The header entry is left out.  Bytes that are not a catalogue give an
// empty table; entries that point outside the bytes are skipped.
std::map<std::string, std::vector<std::string>> reverse_catalogue(std::string_view bytes);

}  // namespace tcc
