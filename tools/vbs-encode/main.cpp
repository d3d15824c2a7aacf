// vbs-encode: writes the encoded ".cbs" form of a plain script, or the plain text of an
// encoded one, with the script key of the user's settings.
//   vbs-encode encode INPUT.vbs [OUTPUT.cbs]
//   vbs-encode decode INPUT.cbs [OUTPUT.vbs]
// Without OUTPUT the result goes to standard output.
#include "foundation/ScrambleKeys.h"
#include "foundation/SvError.h"
#include "platform/vbscript/EncodedScript.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int Usage() {
    std::cerr << "usage: vbs-encode encode|decode INPUT [OUTPUT]\n"
                 "  encode: plain script -> encoded .cbs text\n"
                 "  decode: encoded .cbs text -> plain script\n";
    return 2;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return Usage();
    const std::string mode = argv[1];
    if (mode != "encode" && mode != "decode") return Usage();
    std::string input;
    if (!ReadFile(argv[2], input)) {
        std::cerr << "vbs-encode: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::string result;
    try {
        const std::string key = sv::ScriptScrambleKey();
        result = mode == "encode" ? sv::vbs::EncodeScript(input, key) : sv::vbs::DecodeScript(input, key);
    } catch (const sv::SvError& e) {
        std::cerr << "vbs-encode: " << e.description() << "\n";
        return 1;
    }
    if (argc == 4) {
        if (!WriteFile(argv[3], result)) {
            std::cerr << "vbs-encode: cannot write " << argv[3] << "\n";
            return 1;
        }
    } else {
        std::fwrite(result.data(), 1, result.size(), stdout);
    }
    return 0;
}
