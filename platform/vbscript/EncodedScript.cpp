#include "platform/vbscript/EncodedScript.h"

#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"

namespace sv::vbs {

namespace {

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string EncodeScript(std::string_view plain, std::string_view key) {
    const std::string text = WithCrLf(plain);
    const std::string scrambled = ScrambleLines(text, key);
    if (!text.empty() && DecodeScript(Radix64Encode(scrambled), key) != text) {
        std::size_t line = 1;
        std::size_t start = 0;
        while (true) {
            std::size_t end = text.find("\r\n", start);
            std::string_view l = std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
            if (ScrambleText(l, key).find("\r\n") != std::string::npos || end == std::string::npos) break;
            start = end + 2;
            ++line;
        }
        RaiseError(err::kInvalidCall, "EncodeScript",
                   "Line " + std::to_string(line) + " holds characters that the scrambler cannot carry");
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
