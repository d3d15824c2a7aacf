/*
 * Checks the text of a mail before any network is involved. PrepareEmail turns the body text and a
 * "*"-separated file list into a prepared text and attachment parts, and ComposeMessage joins
 * these with the header fields and a given time into the complete message, closing period
 * included. The tests cut that message into lines with Lines, or take out the Base64 block with
 * AttachmentBody, and compare positions, lengths and decoded bytes.
 */
#include "platform/mail/MailCompose.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <regex>

namespace sv {
namespace {

using test::TempDir;

// A fixed moment in UTC makes the Date header predictable: this day is a Tuesday, and the
// one-digit second must come out as "09".
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 5, 9), Qt::UTC);

// The order is sender name and address, recipient name and address, subject, and last the host
// that ends the Message-ID.
MailHeaderFields Fields() {
    return {"Ann Lee", "ann@example.org", "Support", "help@example.com", "Job fails", "mail.example.com"};
}

// Cuts at CR LF and nowhere else, so a lone LF or CR stays inside its line and shows up in a
// comparison. "a\r\n\r\n" gives "a" and "". Text left over after the last CR LF fails the check
// below.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "text does not end in CR LF";
    return lines;
}

// The Base64 body of the first attachment part, lines as sent.
std::vector<std::string> AttachmentBody(const std::string& message) {
    const auto lines = Lines(message);
    std::vector<std::string> body;
    // The Base64 header opens the part, the first empty line after it starts the body and the next
    // empty line ends it. An empty attachment therefore gives no lines.
    bool inPart = false, inBody = false;
    for (const auto& line : lines) {
        if (line.rfind("Content-Transfer-Encoding: base64", 0) == 0) inPart = true;
        else if (inPart && !inBody && line.empty()) inBody = true;
        else if (inBody && line.empty()) break;
        else if (inBody) body.push_back(line);
    }
    return body;
}

TEST(MailComposeTest, HeadersOfEveryMessage) {
    const std::string message = ComposeMessage(Fields(), PrepareEmail("Hello", "", true), kNow);
    const auto lines = Lines(message);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "From: Ann Lee <ann@example.org>");
    EXPECT_EQ(lines[1], "To: Support <help@example.com>");
    EXPECT_EQ(lines[2], "Subject: Job fails");
    EXPECT_EQ(lines[3], "Date: Tue, 15 Dec 2026 10:05:09 GMT");
    EXPECT_TRUE(std::regex_match(lines[4], std::regex(R"(Message-ID: <[0-9A-F]{8}(\.[0-9A-F]{4}){3}\.[0-9A-F]{12}@mail\.example\.com>)")))
        << lines[4];
    EXPECT_EQ(lines[5], "MIME-Version: 1.0");
    EXPECT_NE(message.find("\r\nX-Mailer: Sortivo "), std::string::npos);
    EXPECT_NE(NewMessageId(), NewMessageId());
}

TEST(MailComposeTest, HeaderValuesCannotInjectLinesAndNonAsciiIsEncoded) {
    MailHeaderFields fields = Fields();
    // The CR LF is taken out and the rest stays, so "Bcc:" becomes part of the subject and does
    // not start a header of its own.
    fields.subject = "Hi\r\nBcc: victim@example.org";
    fields.fromName = "Zoë Müller";
    const auto lines = Lines(ComposeMessage(fields, PrepareEmail("x", "", true), kNow));
    EXPECT_EQ(lines[2], "Subject: HiBcc: victim@example.org");
    EXPECT_EQ(lines[0], "From: =?UTF-8?B?" + EncodeBase64("Zoë Müller", false) + "?= <ann@example.org>");

    // A long non-ASCII subject folds into encoded words that each decode to whole characters.
    std::string longSubject;
    // One "é" is two bytes in UTF-8, so the subject has 200 bytes. An encoded word of 75
    // characters has 12 of framing, which leaves room for 60 of Base64, or 45 bytes, so several
    // words are needed.
    for (int i = 0; i < 100; ++i) longSubject += "é";
    const std::string encoded = EncodeHeaderValue(longSubject, 9);
    std::string decoded;
    for (std::size_t at = 0; (at = encoded.find("=?UTF-8?B?", at)) != std::string::npos;) {
        // The opening "=?UTF-8?B?" is 10 characters long, so the payload starts at + 10; the 2
        // added below counts the closing "?=".
        const std::size_t end = encoded.find("?=", at + 10);
        ASSERT_LE(end - at + 2, 75u);
        decoded += DecodeBase64(encoded.substr(at + 10, end - at - 10));
        at = end;
    }
    EXPECT_EQ(decoded, longSubject);
    EXPECT_NE(encoded.find("\r\n "), std::string::npos);
}

TEST(MailComposeTest, LayoutFollowsTextKindAndAttachments) {
    TempDir dir;
    const std::string zip = dir.Write("request.zip", "PK\x03\x04 some bytes");
    dir.Folder("folder");
    struct Case {
        bool plain;
        std::string files;
        const char* contentType;
        std::size_t parts;
    };
    // A missing file and a folder give no part, so that message keeps the layout of one without
    // attachments. The same file named twice gives two parts.
    const Case cases[] = {
        {true, "", "Content-Type: text/plain;", 0},
        {true, dir.File("missing.zip") + " * " + dir.File("folder"), "Content-Type: text/plain;", 0},
        {true, zip, "Content-Type: multipart/mixed;", 1},
        {true, zip + "*" + zip, "Content-Type: multipart/mixed;", 2},
        {false, "", "Content-Type: multipart/alternative;", 0},
        {false, zip, "Content-Type: multipart/related;", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        const PreparedMail mail = PrepareEmail("<p>Text</p>", c.files, c.plain);
        EXPECT_EQ(mail.parts.size(), c.parts);
        const auto lines = Lines(ComposeMessage(Fields(), mail, kNow));
        EXPECT_EQ(lines[6], c.contentType);
        EXPECT_EQ(lines.back(), ".");
        // 998 characters, CR LF not counted, is the longest line that the mail standards allow.
        for (const auto& line : lines) {
            EXPECT_LE(line.size(), 998u);
        }
    }
}

TEST(MailComposeTest, PlainAttachmentLayout) {
    TempDir dir;
    const std::string zip = dir.Write("request.zip", "PK");
    const auto lines = Lines(ComposeMessage(Fields(), PrepareEmail("Hello", zip, true), kNow));
    // lines[8] is compared with itself, which leaves the value of that one header open while its
    // place stays fixed. "UEs=" is the Base64 of the two bytes "PK".
    const std::vector<std::string> expected = {
        "Content-Type: multipart/mixed;", "\tboundary=\"Boundary_A_3435FE2_6617A_AA\"",
        lines[8], "", "--Boundary_A_3435FE2_6617A_AA", "Content-Type: text/plain;", "\tcharset=\"utf-8\"",
        "Content-Transfer-Encoding: 7bit", "", "Hello", "", "--Boundary_A_3435FE2_6617A_AA",
        "Content-Type: application/zip;", "\tName=\"request.zip\"", "Content-Transfer-Encoding: base64",
        "Content-Disposition: attachment;", "\tFilename=\"request.zip\"", "", "UEs=", "",
        "--Boundary_A_3435FE2_6617A_AA--", "."};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.end()), expected);
}

TEST(MailComposeTest, AttachmentArrivesByteIdenticalInLinesOf76) {
    TempDir dir;
    struct Case {
        std::size_t size;
        std::vector<std::size_t> lineLengths;
    };
    // 57 bytes fill one line exactly (57 / 3 * 4 = 76), and byte 58 starts a second line of 4
    // characters with its padding. The empty list for 1000 bytes means that its line lengths are
    // not listed here.
    const Case cases[] = {{0, {}}, {57, {76}}, {58, {76, 4}}, {1000, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string bytes;
        // 37 is odd, so the pattern runs through all 256 byte values before it repeats. The
        // 1000-byte file thus holds zero bytes, CR, LF and bytes above 127.
        for (std::size_t i = 0; i < c.size; ++i) bytes += static_cast<char>((i * 37 + 11) % 256);
        const std::string path = dir.Write("data.bin", bytes);
        const auto body = AttachmentBody(ComposeMessage(Fields(), PrepareEmail("x", path, true), kNow));
        std::string joined;
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (i + 1 < body.size()) {
                EXPECT_EQ(body[i].size(), 76u);
            }
            joined += body[i];
        }
        // For size 0 the empty list is a real expectation, no lines at all; for 1000 it means skip
        // this comparison.
        if (!c.lineLengths.empty() || c.size == 0) {
            std::vector<std::size_t> lengths;
            for (const auto& line : body) lengths.push_back(line.size());
            EXPECT_EQ(lengths, c.lineLengths);
        }
        EXPECT_EQ(DecodeBase64(joined), bytes);
    }
    EXPECT_EQ(EncodeBase64("", true), "");
}

TEST(MailComposeTest, TextLinesAreDotStuffedAfterLineEndsBecomeCrLf) {
    // The text mixes LF, CR LF and a lone CR. Line ends are made CR LF and leading periods
    // doubled, so "." becomes ".." and cannot end the message early. The last line gets the CR LF
    // it lacked, or the closing period would be glued to "last".
    const std::string message = ComposeMessage(Fields(), PrepareEmail(".\n.x\r\nend\rlast", "", true), kNow);
    EXPECT_NE(message.find("\r\n\r\n..\r\n..x\r\nend\r\nlast\r\n.\r\n"), std::string::npos) << message;
    EXPECT_EQ(DotStuff("a\n.b"), "a\r\n..b");
}

TEST(MailComposeTest, BodyTransferEncodingMatchesItsBytes) {
    struct Case {
        std::string text, encoding;
    };
    // The third text is one line of 1201 bytes. It is plain ASCII but too long to send as it
    // stands, so it needs quoted-printable, whose soft breaks keep the lines short.
    const Case cases[] = {
        {"plain ascii", "7bit"},
        {"Grüße", "8bit"},
        {std::string(1200, 'a') + "=", "quoted-printable"},
    };
    for (const Case& c : cases) {
        const std::string message = ComposeMessage(Fields(), PrepareEmail(c.text, "", true), kNow);
        EXPECT_NE(message.find("Content-Transfer-Encoding: " + c.encoding + "\r\n"), std::string::npos) << c.encoding;
        for (const auto& line : Lines(message)) {
            EXPECT_LE(line.size(), 998u);
        }
    }
}

TEST(MailComposeTest, HtmlTextIsEscapedAndBroken) {
    // Outer spaces go, "=" becomes "=3D" and the two UTF-8 bytes of "ä" become "=C3=A4". The image
    // has no attachment here, so its file name follows "cid:".
    EXPECT_EQ(PrepareHtmlText("  <img src=\"a.jpeg\"> ä  "), "<img SRC=3D\"cid:a.jpeg\"> =C3=A4");
    EXPECT_EQ(PrepareHtmlText(std::string(75, 'a')), std::string(75, 'a'));
    // 75 characters still fit on a line. With 76 the cut comes after 70, where "=" marks a soft
    // break, and the remaining 6 follow.
    const std::string broken = PrepareHtmlText(std::string(76, 'a'));
    EXPECT_EQ(broken, std::string(70, 'a') + "=\r\n" + std::string(6, 'a'));
    // A hard cut never splits an escape.
    const std::string escapes = PrepareHtmlText(std::string(69, 'a') + "==" + std::string(20, 'b'));
    // The first "=3D" would take columns 70 to 72, across the cut at 70. The line therefore ends
    // after the 69 letters and the whole escape moves to the next line.
    EXPECT_EQ(escapes.substr(0, escapes.find("\r\n")), std::string(69, 'a') + "=");
}

TEST(MailComposeTest, HtmlImagePartsTakeContentIds) {
    TempDir dir;
    const std::string image = dir.Write("Logo.JPEG", "jpegbytes");
    // The text says "logo.jpeg" and the file is "Logo.JPEG": the two are matched without regard to
    // case.
    const PreparedMail mail = PrepareEmail("<img SRC=\"logo.jpeg\">", image, false);
    ASSERT_EQ(mail.parts.size(), 1u);
    EXPECT_NE(mail.parts[0].find("Content-Type: image/jpg;"), std::string::npos);
    std::smatch id;
    ASSERT_TRUE(std::regex_search(mail.parts[0], id, std::regex("Content-ID: <([0-9A-F.]+)>")));
    // The id is read from the part and expected in the text, since a mail reader finds the picture
    // only when both are the same.
    EXPECT_EQ(mail.text, "<img SRC=3D\"cid:" + id[1].str() + "\">");
}

}  // namespace
}  // namespace sv
