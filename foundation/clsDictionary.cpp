/*
 * Folds dictionary keys to lower case: ASCII by byte arithmetic, other valid UTF-8 through Qt's
 * Unicode case mapping.
 */
#include "foundation/clsDictionary.h"

#include <QString>

namespace sv::detail {

std::string DictionaryKey(std::string_view key) {
    std::string lower(key);
    bool ascii = true;
    for (char& c : lower) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 128) ascii = false;
        if (u >= 'A' && u <= 'Z') c = static_cast<char>(u + ('a' - 'A'));
    }
    if (ascii) return lower;

    // Decoding turns bad bytes into U+FFFD, so the round trip differs and distinct broken keys do
    // not merge.
    const QByteArray bytes(key.data(), static_cast<qsizetype>(key.size()));
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes) return lower;  // not valid UTF-8: keep its bytes apart
    return text.toLower().toStdString();
}

}  // namespace sv::detail
