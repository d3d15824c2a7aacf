// The text rules of a macro text box, without a widget: which characters a template part may
// hold (by the box's caption: folder, file or extension), which Delete and Backspace keys would
// cut a macro token, how inserted and pasted text is filtered, and the clean-up after a change
// (blanks trimmed, unknown tokens removed) with the readable form shown beside the template.
// Texts are UTF-8; positions are byte offsets on character boundaries. Pure functions except
// where a macro table is given (it is used, not kept).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sv {

class clsMacros;

enum class MacroBoxRules {
    None,       // macro tokens kept whole, any character allowed
    Folder,     // refuses <>?*| and ":"
    File,       // refuses <>?*|: and both separators
    Extension,  // as File
};

// The rules of a box by its caption, compared in lower case: "folder", then "file", then "ext".
MacroBoxRules RulesForCaption(std::string_view caption);

// Whether typing the character (one UTF-8 character) is refused in a box with these rules.
bool RefusesCharacter(MacroBoxRules rules, std::string_view character);

// Whether Delete at the caret (no selection) or Backspace at the caret would cut a token: the
// character after (Delete) or before (Backspace) the caret is "<" or ">".
bool RefusesDelete(std::string_view text, std::size_t caret);
bool RefusesBackspace(std::string_view text, std::size_t caret);

// Text to be inserted (typed as a whole, pasted): line breaks removed, and in a box with rules
// every refused character outside a macro token dropped; tokens stay as they are (the clean-up
// removes those that name no macro).
std::string FilterInsertedText(MacroBoxRules rules, std::string_view text);

// A template after a change: blanks trimmed at both ends and every token that names no macro of
// the table removed. When caret is given it is moved with the text it stood in.
std::string CleanTemplate(clsMacros& macros, std::string_view text, std::size_t* caret = nullptr);

// The readable form: each known macro as its pop-up text in braces, unknown tokens dropped.
std::string ReadableTemplate(clsMacros& macros, std::string_view text);

}  // namespace sv
