// Composing an e-mail message for SMTP: the header lines, one of four MIME layouts (plain or
// HTML, with or without attachments), Base64 attachment parts and dot-stuffed text, ready to
// go out after the DATA command.
#pragma once

#include <QDateTime>

#include <string>
#include <string_view>
#include <vector>

namespace sv {

// What the header lines name. Values are UTF-8; CR and LF are dropped from each.
struct MailHeaderFields {
    std::string fromName, fromEmail;
    std::string toName, toEmail;
    std::string subject;
    std::string server;  // the host that ends the Message-ID
};

// The message text and attachment parts made by PrepareEmail before the connection.
struct PreparedMail {
    bool plainText = true;
    std::string text;                // plain: as given; HTML: the prepared HTML text
    std::vector<std::string> parts;  // one complete attachment part each, in order
};

// The Base64 form of the bytes; with lineBreaks a CR LF follows every 76 characters when
// the form is longer than 76 (none after the last line). "" gives "".
std::string EncodeBase64(std::string_view bytes, bool lineBreaks);
std::string DecodeBase64(std::string_view text);

// A new message identifier: 32 upper-case hex digits in groups 8.4.4.4.12 joined by ".".
std::string NewMessageId();

// The Date header value: RFC 1123 form in universal time, e.g. "Tue, 15 Dec 2026 10:00:00 GMT".
std::string MailDateText(const QDateTime& when);

// A header value safe to send: CR and LF dropped, RFC 2047 encoded words (UTF-8, Base64)
// when it holds non-ASCII bytes, folded so no line passes 998 characters. headerLength is the
// length of "Name: " in front of it.
std::string EncodeHeaderValue(std::string_view value, std::size_t headerLength);

// The HTML text as it goes out in quoted-printable form: trimmed, image sources pointed at
// "cid:", "=" and 8-bit bytes escaped, broken into lines of at most 76 characters.
std::string PrepareHtmlText(std::string_view html);

// Prepares the message text and one part per file of files (full paths separated by "*";
// missing files and folders are skipped).
PreparedMail PrepareEmail(std::string_view mailText, std::string_view files, bool plainText);

// The whole text sent after DATA: header lines, layout, parts, ending with the line ".".
// Line ends of the message text become CR LF and lines beginning with "." get a second one.
std::string ComposeMessage(const MailHeaderFields& fields, const PreparedMail& mail,
                           const QDateTime& now);

// CR LF line ends (a lone CR or LF becomes CR LF) and "." doubled at the start of a line.
std::string DotStuff(std::string_view text);

// The content type of a file name by its extension; "application/octet-stream" when unknown.
std::string MailContentType(const std::string& fileName);

}  // namespace sv
