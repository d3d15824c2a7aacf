// Cutting a text into macro tokens. A token is "<", a body and ">", the body being a name,
// optionally "#" and a sub-macro name, optionally ":" and a parameter text ("<InpFile>",
// "<fidx:i6>", "<fil#path>", "<bcp#val:x>"). Text outside tokens is never touched. Pure
// functions, usable from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// One token as it stands in a text.
struct MacroToken {
    std::size_t pos = 0;  // offset of its "<"
    std::string text;     // "<" ... ">" as written
};

// The tokens of a text in order (a repeated token each time). The text is cut at every "<"; a
// piece of at least two characters that holds a ">" gives "<" + the piece up to its first ">".
// So "<a<InpFile>>" holds only "<InpFile>", a lone "<>" is no token and "<>x" is the token "<>".
std::vector<MacroToken> SplitMacroTokens(std::string_view text);

// A token's parts: the name (before the first ":" and then before the first "#"), the sub-macro
// name (after that "#") and the parameter text (after the first ":").
struct MacroTokenParts {
    std::string name;
    std::string subMacro;
    std::string param;
};
MacroTokenParts ParseMacroToken(std::string_view token);

// A token's body up to its first ":" (a "#" stays): the key by which lists look tokens up.
std::string MacroTokenKey(std::string_view token);

// A name template "folder|file|extension" cut at "|" into its three parts (absent parts empty;
// anything after a third "|" is not read).
struct NameTemplateParts {
    std::string folder;
    std::string file;
    std::string ext;
};
NameTemplateParts SplitTemplateParts(std::string_view nameTemplate);

// A name or token as the table compares it: blanks trimmed, surrounding "<" ">" dropped, cut at
// the first ":", blanks around what is left trimmed.
std::string NormalizeMacroName(std::string_view name);

}  // namespace sv
