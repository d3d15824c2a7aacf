/*
 * Builds the complete text of an e-mail in two stages. PrepareEmail reads the attachment files and
 * produces the body text and finished MIME parts; ComposeMessage then adds headers and boundaries
 * around them without touching the disk. HTML must pass through PrepareEmail first, because
 * ComposeMessage labels it quoted-printable but does not encode it. Dot-stuffing is applied to the
 * message text only, when the layout is put together.
 */
#include "platform/mail/MailCompose.h"

#include "foundation/UtilRadix64.h"
#include "foundation/VersionNumbers.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QUuid>

#include <algorithm>

namespace sv {

namespace {

// A encloses the outermost multipart. B encloses the text alternatives nested inside it when HTML
// mail has attachments; the two must differ, or closing the inner group would end the outer one.
constexpr std::string_view kBoundaryA = "Boundary_A_3435FE2_6617A_AA";
constexpr std::string_view kBoundaryB = "Boundary_B_3435FE2_6617B_BB";
constexpr std::string_view kCharsetLine = "\tcharset=\"utf-8\"";
// The longest line Internet mail allows, not counting its CR LF.
constexpr std::size_t kMaxLine = 998;
constexpr const char* kHex = "0123456789ABCDEF";

std::string Open(std::string_view boundary) { return "--" + std::string(boundary) + "\r\n"; }
std::string Close(std::string_view boundary) { return "--" + std::string(boundary) + "--\r\n"; }
constexpr std::string_view kXMailer = "X-Mailer: Sortivo " SV_VERSION_TEXT "\r\n";
std::string XMailer() { return std::string(kXMailer); }

bool IsAscii(std::string_view text) {
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// A line of exactly 998 bytes passes and one of 999 does not; either CR or LF starts the count
// again.
bool HasLongLine(std::string_view text) {
    std::size_t run = 0;
    for (char c : text) {
        run = (c == '\r' || c == '\n') ? 0 : run + 1;
        if (run > kMaxLine) return true;
    }
    return false;
}

std::string StripLineBreaks(std::string_view value) {
    std::string out;
    for (char c : value)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// Quoted-printable for a plain text whose lines are too long for 8-bit transfer.
std::string QuotedPrintable(std::string_view text) {
    std::string out, line;
    auto flush = [&](bool soft) {
        out += line;
        out += soft ? "=\r\n" : "\r\n";
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            // CR LF counts as one line end, so it does not produce an extra empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            flush(false);
            continue;
        }
        std::string piece(1, static_cast<char>(c));
        if (c == '=' || c >= 128 || (c < 32 && c != '\t'))
            piece = std::string{'=', kHex[c >> 4], kHex[c & 15]};
        // Stopping at 75 leaves room for the "=" of a soft break within the 76 characters
        // quoted-printable allows. A piece is added whole, so an escape is never split: with 73
        // characters on the line, "=C3" would make 76 and moves to the next line.
        if (line.size() + piece.size() > 75) flush(true);
        line += piece;
    }
    out += line;
    return out;
}

// Chooses the transfer encoding from the text, fills body to match and returns the headers. They
// end without a blank line, so the caller can still add a header and must then write the blank
// line itself.
std::string PlainBodyHeaders(std::string_view text, std::string& body) {
    std::string encoding = "7bit";
    if (HasLongLine(text)) {
        encoding = "quoted-printable";
        // Stuffing has to come after the encoding, because a soft break can put a "." at the start
        // of a new line.
        body = DotStuff(QuotedPrintable(text));
    } else {
        if (!IsAscii(text)) encoding = "8bit";
        body = DotStuff(text);
    }
    return "Content-Type: text/plain;\r\n" + std::string(kCharsetLine) +
           "\r\nContent-Transfer-Encoding: " + encoding + "\r\n";
}

std::string PlainAlternative() {
    return "This is an HTML webpage email.\r\n"
           "It may only be viewed as HTML email, but your email program\r\n"
           "does not appear to read HTML format.\r\n\r\n";
}

// Unlike PlainBodyHeaders, this already ends with the blank line, so the content follows directly.
std::string QpPartHeaders(std::string_view kind) {
    return "Content-Type: text/" + std::string(kind) + ";\r\n" + std::string(kCharsetLine) +
           "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
}

// Searches a lower-cased copy and cuts the original at the same positions, which is why both must
// have equal length. Inserted text is not searched again, so replacing SRC=" with SRC="cid: cannot
// loop on its own result. from must not be empty, or the search would not advance.
std::string ReplaceNoCase(std::string text, std::string_view from, std::string_view to, bool all) {
    std::string lower = QString::fromStdString(text).toLower().toStdString();
    const std::string fromLower = QString::fromUtf8(from.data(), qsizetype(from.size())).toLower().toStdString();
    if (lower.size() != text.size()) return text;  // case folding changed lengths: leave as is
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = lower.find(fromLower, at)) != std::string::npos;) {
        out += text.substr(at, hit - at);
        out += to;
        at = hit + from.size();
        if (!all) break;
    }
    return out + text.substr(at);
}

std::string QuotedName(std::string_view name) {
    std::string clean;
    // A quote or backslash would end or alter the quoted string, so both are dropped from the
    // name.
    for (char c : StripLineBreaks(name))
        if (c != '"' && c != '\\') clean += c;
    std::string quoted(1, '"');
    quoted += EncodeHeaderValue(clean, 10);
    quoted += '"';
    return quoted;
}

}  // namespace

std::string EncodeBase64(std::string_view bytes, bool lineBreaks) {
    const std::string flat = Radix64Encode(bytes);
    if (!lineBreaks || flat.size() <= 76) return flat;
    std::string out;
    out.reserve(flat.size() + flat.size() / 76 * 2);
    // The break goes before every row except the first, so none trails: 160 characters become rows
    // of 76, 76 and 8.
    for (std::size_t at = 0; at < flat.size(); at += 76) {
        if (at) out += "\r\n";
        out.append(flat, at, 76);
    }
    return out;
}

std::string DecodeBase64(std::string_view text) { return Radix64Decode(text); }

std::string NewMessageId() {
    std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    std::replace(id.begin(), id.end(), '-', '.');
    return id;
}

std::string MailDateText(const QDateTime& when) {
    // The C locale keeps day and month names English whatever the user's settings, and toUTC makes
    // the literal GMT true.
    return QLocale::c().toString(when.toUTC(), "ddd, dd MMM yyyy hh:mm:ss 'GMT'").toStdString();
}

std::string EncodeHeaderValue(std::string_view value, std::size_t headerLength) {
    const std::string clean = StripLineBreaks(value);
    // Plain ASCII that fits goes out unchanged; a longer ASCII value is encoded too, since that is
    // how it gets folded.
    if (IsAscii(clean) && headerLength + clean.size() <= kMaxLine) return clean;
    // Encoded words of at most 75 characters (45 bytes of text each), never cutting a UTF-8
    // sequence, one per folded line.
    std::string out;
    for (std::size_t at = 0; at < clean.size();) {
        // 45 bytes give 60 Base64 characters, and the 12 around them make a word of 72.
        std::size_t take = std::min<std::size_t>(45, clean.size() - at);
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If the byte after the cut is one,
        // the cut moves back: a two-byte character at offsets 44 and 45 gives take = 44.
        while (at + take < clean.size() && take > 0 &&
               (static_cast<unsigned char>(clean[at + take]) & 0xC0) == 0x80)
            --take;
        // The space marks a folded header line; mail readers drop the white space between adjacent
        // encoded words, so the text joins up again.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Radix64Encode(std::string_view(clean).substr(at, take)) + "?=";
        at += take;
    }
    return out;
}

std::string PrepareHtmlText(std::string_view html) {
    std::string text = QString::fromUtf8(html.data(), qsizetype(html.size())).trimmed().toStdString();
    // The cid: prefixes must go in before the escaping below, which turns each "=" into "=3D" and
    // would hide these patterns. Only the first BACKGROUND is changed, but every SRC is.
    text = ReplaceNoCase(text, "SRC=\"", "SRC=\"cid:", true);
    text = ReplaceNoCase(text, "BACKGROUND=\"", "BACKGROUND=\"cid:", false);
    std::string escaped;
    for (unsigned char c : text) {
        if (c == '=' || c >= 128)
            escaped += std::string{'=', kHex[c >> 4], kHex[c & 15]};
        else
            escaped += static_cast<char>(c);
    }
    // Past this test at least 76 characters remain, and the loop repeats only while more than 76
    // do, so each window below holds a full 70.
    if (escaped.size() <= 75) return escaped;
    std::string out;
    std::size_t at = 0;
    // The first cut is always made; after it, a rest of at most 76 characters stays whole.
    do {
        const std::string_view window = std::string_view(escaped).substr(at, 70);
        std::size_t cut = window.rfind('>');
        if (cut != std::string_view::npos) {
            // After a tag the break is a real line end, without "=", so it becomes part of the
            // HTML.
            out.append(window.substr(0, cut + 1)).append("\r\n");
            at += cut + 1;
            continue;  // to the loop's test
        }
        cut = window.rfind(' ');
        // Without a ">", the cut falls after the last space and a soft break keeps the text
        // unchanged for the reader. Without a space either, it falls at 70, or just before an
        // escape it would split: with "=" at index 68, take becomes 68.
        std::size_t take = cut != std::string_view::npos ? cut + 1 : 70;
        // Never cut inside an "=XX" escape.
        if (cut == std::string_view::npos)
            for (std::size_t back = 1; back <= 2; ++back)
                if (take >= back && window[take - back] == '=') take -= back;
        out.append(window.substr(0, take)).append("=\r\n");
        at += take;
    } while (escaped.size() - at > 76);
    return out + escaped.substr(at);
}

std::string MailContentType(const std::string& fileName) {
    if (fileName.find('.') == std::string::npos) return "application/octet-stream";
    // Matching by extension alone means the file is not opened and need not exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(fileName),
                                                           QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return "application/octet-stream";
    return type.name().toStdString();
}

PreparedMail PrepareEmail(std::string_view mailText, std::string_view files, bool plainText) {
    PreparedMail mail;
    mail.plainText = plainText;
    mail.text = plainText ? std::string(mailText) : PrepareHtmlText(mailText);
    // An empty list still splits into one empty entry, which the loop skips.
    const QStringList paths = QString::fromUtf8(files.data(), qsizetype(files.size())).trimmed().split('*');
    for (const QString& raw : paths) {
        const QFileInfo info(raw.trimmed());
        if (raw.trimmed().isEmpty() || !info.isFile()) continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        const std::string name = info.fileName().toStdString();
        // Each part brings its own opening boundary, so ComposeMessage only has to join the parts
        // and write the closing one.
        std::string part = Open(kBoundaryA);
        if (plainText) {
            part += "Content-Type: " + MailContentType(name) + ";\r\n\tName=" + QuotedName(name) + "\r\n";
            part += "Content-Transfer-Encoding: base64\r\n";
            part += "Content-Disposition: attachment;\r\n\tFilename=" + QuotedName(name) + "\r\n\r\n";
        } else {
            // The image subtype is the last three letters of the extension: "png" stays, while
            // "jpeg" gives "peg", which is turned into "jpg".
            std::string kind = info.suffix().right(3).toLower().toStdString();
            if (kind == "peg") kind = "jpg";
            const std::string id = NewMessageId();
            part += "Content-Type: image/" + kind + ";\r\n\tName=" + QuotedName(name) + "\r\n";
            part += "Content-Transfer-Encoding: base64\r\nContent-ID: <" + id + ">\r\n\r\n";
            // PrepareHtmlText left "cid:" plus the file name in the HTML; swapping the name for
            // this part's Content-ID is what links the image to its place in the text.
            mail.text = ReplaceNoCase(mail.text, "cid:" + name, "cid:" + id, true);
        }
        part += EncodeBase64(std::string_view(bytes.constData(), std::size_t(bytes.size())), true);
        part += "\r\n\r\n";
        mail.parts.push_back(std::move(part));
    }
    return mail;
}

// SMTP ends the message at a line holding only ".", and the receiver removes one leading dot from
// other lines. Doubling it therefore keeps the text whole: ".a" goes out as "..a" and arrives as
// ".a".
std::string DotStuff(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    // The text's first character also starts a line, so a dot there is doubled too.
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') out += '.';
        out += c;
        lineStart = false;
    }
    return out;
}

std::string ComposeMessage(const MailHeaderFields& f, const PreparedMail& mail, const QDateTime& now) {
    auto address = [](const std::string& name, const std::string& email) {
        return EncodeHeaderValue(name, 6) + " <" + StripLineBreaks(email) + ">";
    };
    std::string out = "From: " + address(f.fromName, f.fromEmail) + "\r\n";
    out += "To: " + address(f.toName, f.toEmail) + "\r\n";
    out += "Subject: " + EncodeHeaderValue(f.subject, 9) + "\r\n";
    out += "Date: " + MailDateText(now) + "\r\n";
    out += "Message-ID: <" + NewMessageId() + "@" + StripLineBreaks(f.server) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    const std::string boundaryA = "\tboundary=\"" + std::string(kBoundaryA) + "\"";
    std::string body;
    const bool attached = !mail.parts.empty();
    if (mail.plainText && !attached) {
        // PlainBodyHeaders fills body within this same expression. That works because body is
        // appended by reference, after the left side has been built; the blank line between
        // headers and body is the "\r\n" before it.
        out += PlainBodyHeaders(mail.text, body) + XMailer() + "\r\n" + body + "\r\n";
    } else if (mail.plainText) {
        out += "Content-Type: multipart/mixed;\r\n" + boundaryA + "\r\n" + XMailer() + "\r\n";
        out += Open(kBoundaryA) + PlainBodyHeaders(mail.text, body) + "\r\n" + body + "\r\n\r\n";
        for (const std::string& part : mail.parts) out += part;
        out += Close(kBoundaryA);
    } else if (!attached) {
        out += "Content-Type: multipart/alternative;\r\n" + boundaryA + "\r\n" + XMailer() + "\r\n";
        // The plain notice comes first because mail readers show the last alternative they can
        // handle, which here is the HTML.
        out += Open(kBoundaryA) + QpPartHeaders("plain") + PlainAlternative();
        out += Open(kBoundaryA) + QpPartHeaders("html") + DotStuff(mail.text) + "\r\n\r\n";
        out += Close(kBoundaryA);
    } else {
        // The images sit beside the nested alternatives in one related group, so the HTML can
        // refer to them by Content-ID; type names the kind of the group's first part.
        out += "Content-Type: multipart/related;\r\n" + boundaryA + ";\r\n";
        out += "\ttype=\"multipart/alternative\"\r\n" + XMailer() + "\r\n";
        out += Open(kBoundaryA) + "Content-Type: multipart/alternative;\r\n\tboundary=\"" +
               std::string(kBoundaryB) + "\"\r\n\r\n";
        out += Open(kBoundaryB) + QpPartHeaders("plain") + PlainAlternative();
        out += Open(kBoundaryB) + QpPartHeaders("html") + DotStuff(mail.text) + "\r\n\r\n";
        out += Close(kBoundaryB) + "\r\n";
        for (const std::string& part : mail.parts) out += part;
        out += Close(kBoundaryA);
    }
    // Each layout above ends with CR LF, so the dot stands alone on its line and ends the DATA
    // phase.
    return out + ".\r\n";
}

}  // namespace sv
