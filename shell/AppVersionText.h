// The texts that name this build of the program, as the about box and window titles show them.
// Pure functions; safe from any thread.
#pragma once

#include <string>

namespace sv {

// The program's own version: major, minor and revision joined by full stops ("0.1.0").
std::string GetVersionText();

// "Sortivo v" followed by the version text.
std::string GetTitleText();

}  // namespace sv
