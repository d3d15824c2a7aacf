// Encoded script files (".cbs"): the script's lines (separated by CR LF) scrambled with the script
// key and the result written as Radix64 text followed by CR LF. Used by the vbs-encode tool.
#pragma once

#include <string>
#include <string_view>

namespace sv::vbs {

// The file text for a plain script, its bytes as they are: decoded, it gives them back, whatever
// its line ends (a script with LF line ends scrambles them with its other characters). Raises
// SvError 5 when a line holds bytes that would scramble into a CR LF pair and so not read back.
std::string EncodeScript(std::string_view plain, std::string_view key);

// The script text of an encoded file, without the two CR LF pairs the format adds.
std::string DecodeScript(std::string_view encoded, std::string_view key);

}  // namespace sv::vbs
