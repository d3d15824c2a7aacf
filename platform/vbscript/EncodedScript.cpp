#include "platform/vbscript/EncodedScript.h"

#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"

namespace sv::vbs {

namespace {

// The script's line (counted by its own line ends: LF, CR LF or CR) at the offset.
std::size_t LineAt(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    }
    return line;
}

}  // namespace

std::string EncodeScript(std::string_view plain, std::string_view key) {
    const std::string scrambled = ScrambleLines(plain, key);
    if (!plain.empty() && DecodeScript(Radix64Encode(scrambled), key) != plain) {
        // The first scrambled line that holds a CR LF pair, and where in the script it falls.
        std::size_t start = 0;
        std::size_t at = plain.size();
        while (true) {
            const std::size_t end = plain.find("\r\n", start);
            const std::string_view line = plain.substr(start, end == std::string_view::npos ? end : end - start);
            const std::size_t pair = ScrambleText(line, key).find("\r\n");
            if (pair != std::string::npos) {
                at = start + pair;
                break;
            }
            if (end == std::string_view::npos) break;
            start = end + 2;
        }
        RaiseError(err::kInvalidCall, "EncodeScript",
                   "Line " + std::to_string(LineAt(plain, at)) + " holds characters that the scrambler cannot carry");
    }
    return Radix64Encode(scrambled) + "\r\n";
}

std::string DecodeScript(std::string_view encoded, std::string_view key) {
    std::string text = ScrambleLines(Radix64Decode(encoded), key);
    for (int i = 0; i < 2 && text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0; ++i)
        text.resize(text.size() - 2);
    return text;
}

}  // namespace sv::vbs
