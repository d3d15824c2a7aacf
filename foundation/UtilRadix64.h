// The two text codings of Sortivo: Radix64 (standard Base64 with "=" fill, one line)
// that carries any bytes through printable text, and the line scrambler that
// obfuscates project files and encoded scripts line by line with a short key.
// All functions work on the bytes of the string: a UTF-8 byte >= 128 is one code 128-255.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// The Base64 form of the bytes, without line breaks; "" gives "".
std::string Radix64Encode(std::string_view text);

// The bytes that a Base64 form stands for. Every character outside the alphabet
// (and "=") is skipped, so broken lines and blanks do no harm; a final group of
// fewer than four accepted characters is dropped. "=" in the last one or two places
// of a group cuts that group's output; elsewhere it counts as "A". Decoding goes on
// after a filled group, so separately coded forms joined together decode joined.
std::string Radix64Decode(std::string_view text);

// One line scrambled with the key: byte c becomes c XOR k XOR 128 with k cycling
// through the key from its first byte. Its own inverse; the output is as long as the
// line. An empty key raises SvError 5 ("Invalid procedure call or argument").
std::string ScrambleText(std::string_view line, std::string_view key);

// Every CR LF-separated line of the text through ScrambleText, the key restarting on
// each line, and every output line (the last one too) followed by CR LF. A lone CR or
// LF stays inside its line. "" gives "". Unscrambling is the same call with the same key.
std::string ScrambleLines(std::string_view text, std::string_view key);

}  // namespace sv
