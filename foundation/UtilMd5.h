// MD5 message digest (RFC 1321) of a string's bytes, written as 32 lower-case
// hexadecimal digits. Gives reader definitions of a session a stable identity.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// The MD5 digest of the bytes of text, as 32 lower-case hex digits.
std::string Md5OfString(std::string_view text);

}  // namespace sv
