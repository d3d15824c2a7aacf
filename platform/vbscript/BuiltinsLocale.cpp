// GetLocale and SetLocale: the locale identifier (LCID) a script works in. It starts as the
// process locale's and belongs to the engine; a locale the script sets brings its own
// conventions for numbers, dates and the Format functions.
#include "platform/vbscript/Builtins.h"

#include "platform/automation/VbNumber.h"
#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Lexer.h"
#include "platform/vbscript/ScriptLocales.h"

#include <clocale>
#include <cstring>
#include <string_view>

namespace sv::vbs {

using namespace automation;

namespace {

constexpr std::int32_t kUsEnglish = 1033;
constexpr std::int32_t kLocaleNotSupported = 447;  // "Object doesn't support current locale setting"

// The locales a script may name, by their short string and identifier; a language alone
// stands for its first locale here.
struct LocaleId {
    std::string_view tag;
    std::int32_t lcid;
};
constexpr LocaleId kLocales[] = {
    {"af-za", 1078},  {"sq-al", 1052},  {"ar-sa", 1025},  {"ar-eg", 3073},  {"ar-ae", 14337}, {"hy-am", 1067},
    {"eu-es", 1069},  {"be-by", 1059},  {"bg-bg", 1026},  {"ca-es", 1027},  {"zh-cn", 2052},  {"zh-tw", 1028},
    {"zh-hk", 3076},  {"zh-sg", 4100},  {"hr-hr", 1050},  {"cs-cz", 1029},  {"da-dk", 1030},  {"nl-nl", 1043},
    {"nl-be", 2067},  {"en-us", 1033},  {"en-gb", 2057},  {"en-au", 3081},  {"en-ca", 4105},  {"en-nz", 5129},
    {"en-ie", 6153},  {"en-za", 7177},  {"en-in", 16393}, {"et-ee", 1061},  {"fo-fo", 1080},  {"fa-ir", 1065},
    {"fi-fi", 1035},  {"fr-fr", 1036},  {"fr-be", 2060},  {"fr-ca", 3084},  {"fr-ch", 4108},  {"fr-lu", 5132},
    {"ka-ge", 1079},  {"de-de", 1031},  {"de-ch", 2055},  {"de-at", 3079},  {"de-lu", 4103},  {"de-li", 5127},
    {"el-gr", 1032},  {"he-il", 1037},  {"hi-in", 1081},  {"hu-hu", 1038},  {"is-is", 1039},  {"id-id", 1057},
    {"ga-ie", 2108},  {"it-it", 1040},  {"it-ch", 2064},  {"ja-jp", 1041},  {"kk-kz", 1087},  {"ko-kr", 1042},
    {"lv-lv", 1062},  {"lt-lt", 1063},  {"mk-mk", 1071},  {"ms-my", 1086},  {"mt-mt", 1082},  {"nb-no", 1044},
    {"nn-no", 2068},  {"pl-pl", 1045},  {"pt-br", 1046},  {"pt-pt", 2070},  {"ro-ro", 1048},  {"ru-ru", 1049},
    {"sr-rs", 2074},  {"sk-sk", 1051},  {"sl-si", 1060},  {"es-es", 3082},  {"es-mx", 2058},  {"es-ar", 11274},
    {"es-co", 9226},  {"es-cl", 13322}, {"sv-se", 1053},  {"sv-fi", 2077},  {"ta-in", 1097},  {"th-th", 1054},
    {"tr-tr", 1055},  {"uk-ua", 1058},  {"ur-pk", 1056},  {"vi-vn", 1066},  {"cy-gb", 1106},
};

// The identifier of a short string ("de-at", "de"); 0 when it names no locale here.
std::int32_t LcidOfTag(std::string_view tag) {
    for (const LocaleId& l : kLocales)
        if (l.tag == tag) return l.lcid;
    if (tag.size() == 2)
        for (const LocaleId& l : kLocales)
            if (l.tag.substr(0, 2) == tag) return l.lcid;
    return 0;
}

// The process locale's identifier: "de_AT.UTF-8" is de-at; the C locale reads as US English.
std::int32_t ProcessLcid() {
    const char* name = std::setlocale(LC_NUMERIC, nullptr);
    if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
        std::strncmp(name, "C.", 2) == 0)
        return kUsEnglish;
    std::string tag = ToLower(std::string_view(name).substr(0, std::strcspn(name, ".@")));
    for (char& c : tag)
        if (c == '_') c = '-';
    std::int32_t lcid = LcidOfTag(tag);
    if (lcid == 0 && tag.size() > 2) lcid = LcidOfTag(std::string_view(tag).substr(0, 2));
    return lcid != 0 ? lcid : kUsEnglish;
}

std::int32_t CurrentLcid(Engine& e) { return e.Lcid() != 0 ? e.Lcid() : ProcessLcid(); }

}  // namespace

void AddLocaleBuiltins(std::vector<Builtin>& out) {
    out.push_back({"GetLocale", 0, 0, [](Engine& e, Args&) { return Variant(CurrentLcid(e)); }, {}});
    // SetLocale([lcid]): an identifier (a number or its text), a short string ("en-us"), or 0
    // or nothing for the process locale; gives the locale in force before. Error 447 for a
    // locale without conventions here, 5 for a text that names no locale.
    out.push_back({"SetLocale", 0, 1, [](Engine& e, Args& a) {
                       const std::int32_t previous = CurrentLcid(e);
                       std::int32_t lcid = 0;
                       if (Given(a, 0)) {
                           const Variant v = ValueOf(a[0]);
                           if (v.IsString() && !ParseVbNumber(v.AsString())) {
                               lcid = LcidOfTag(ToLower(v.AsString()));
                               if (lcid == 0) ThrowRuntimeError(err::kInvalidCall);
                           } else {
                               lcid = CLng(v);
                           }
                       }
                       const RegionalConventions* conventions = lcid != 0 ? ScriptLocaleConventions(lcid) : nullptr;
                       if (lcid != 0 && !conventions) ThrowRuntimeError(kLocaleNotSupported);
                       e.SetLocale(lcid, conventions);
                       return Variant(previous);
                   }, {}});
}

}  // namespace sv::vbs
