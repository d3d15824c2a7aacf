/*
 * Turns journal records into checksummed lines of text and replays such lines into a
 * JournalContents; it does no file I/O itself. On the way out, each record function builds a list
 * of fields and hands it to JournalLine, which encodes the fields and puts the checksum first. On
 * the way in, ParseJournal cuts the text at newlines, SplitLine checks and decodes a line, and
 * Apply folds it into the contents; the first line that either one refuses ends the reading. Order
 * matters, because records lean on earlier ones: by path, by index in `writes`, or by a count that
 * must match.
 */
#include "sessioncore/JournalFormat.h"

#include "foundation/UtilMd5.h"

#include <charconv>

namespace sv {

namespace {

// SplitLine expects the blank at exactly this index, so another value would make the journals
// already written unreadable.
constexpr std::size_t kSumDigits = 8;
constexpr const char* kAfterFollows = "+written";

// Blanks, control characters, "%" and DEL become "%XX", so a field never holds a separator.
std::string Encode(std::string_view field) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(field.size());
    for (const char ch : field) {
        // Through the unsigned byte, values from 0x80 up (UTF-8 text) compare as large and pass
        // unchanged; a negative char would fall under the blank and index `hex` out of range. "a
        // b%" becomes "a%20b%25".
        const auto byte = static_cast<unsigned char>(ch);
        if (byte <= 0x20 || byte == '%' || byte == 0x7F) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += ch;
        }
    }
    return out.empty() ? std::string("%") : out;  // a lone "%" stands for an empty field
}

// Takes both cases, since Encode writes capitals and Hex small letters; -1 marks a character that
// is no digit.
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

bool Decode(std::string_view field, std::string& out) {
    out.clear();
    // Not ambiguous: a field that really is "%" was written as "%25".
    if (field == "%") return true;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        // Two digits must follow the sign: in "ab%41" i is 2 and i + 2 is 4, within the 5
        // characters, while "ab%4" is refused.
        if (i + 2 >= field.size()) return false;
        const int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return true;
}

// Taken over the encoded body, so a reader can check a line before it decodes anything in it.
std::string Sum(std::string_view body) { return Md5OfString(body).substr(0, kSumDigits); }

// The whole text must be the number: "12x", an empty text, a sign or a value too large all fail.
// `value` may have been set by then, so use it only on success.
bool ToNumber(const std::string& text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string Hex(std::string_view bytes) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (const char ch : bytes) {
        out += hex[static_cast<unsigned char>(ch) >> 4];
        out += hex[static_cast<unsigned char>(ch) & 15];
    }
    return out;
}

// An empty text is valid and gives no bytes.
bool Unhex(const std::string& text, std::string& bytes) {
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes += static_cast<char>(hi << 4 | lo);
    }
    return true;
}

// The fields of a whole line (without its "\n"); false when its checksum or a field is bad.
bool SplitLine(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    // The shortest line is 10 characters: 8 of checksum, a blank and one of body.
    if (line.size() < kSumDigits + 2 || line[kSumDigits] != ' ') return false;
    const std::string_view body = line.substr(kSumDigits + 1);
    if (Sum(body) != line.substr(0, kSumDigits)) return false;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find(' ', start);
        if (end == std::string_view::npos) end = body.size();
        std::string field;
        // Decoded only after the split, so a blank inside a field, still "%20" here, cannot divide
        // it.
        if (!Decode(body.substr(start, end - start), field)) return false;
        fields.push_back(std::move(field));
        start = end + 1;
    }
    return !fields.empty();
}

// The kind, the action, the path, the folder of a move, then the last write the pass read (a
// journal of an earlier form has none).
std::vector<std::string> InputFields(const char* kind, const JournalInput& input) {
    std::vector<std::string> fields{kind, input.action == JournalInput::Action::Move ? "move" : "delete", input.path};
    // The target is not part of this record; it travels in a "moving" record after the commit.
    if (input.action == JournalInput::Action::Move) fields.push_back(input.folder);
    fields.push_back(input.modif);
    return fields;
}

bool ReadInput(const std::vector<std::string>& f, JournalInput& input) {
    const bool move = f[1] == "move";
    // The field count with the last-write stamp: "input move path folder modif" is 5, "input
    // delete path modif" is 4. One fewer is the earlier form, and `modif` then stays empty.
    const std::size_t stamped = move ? 5 : 4;
    if (f.size() != stamped && f.size() != stamped - 1) return false;
    input.action = move ? JournalInput::Action::Move : JournalInput::Action::Delete;
    input.path = f[2];
    if (move) input.folder = f[3];
    if (f.size() == stamped) input.modif = f.back();
    return true;
}

// Records that only a whole "plan" record makes count.
struct Pending {
    std::vector<std::string> resultFiles;
};

bool ToInt64(const std::string& text, std::int64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The last write of the path, or null.
JournalWrite* LastWriteOf(JournalContents& contents, const std::string& path) {
    // Searched from the end because a pass may write one path several times, and a follow-up
    // record means the latest write before it. The pointer holds only until `writes` grows.
    for (auto it = contents.writes.rbegin(); it != contents.writes.rend(); ++it) {
        if (it->path == path) return &*it;
    }
    return nullptr;
}

// A write record: its kind, then (in the form with steps) the step it carries out, then its own
// fields; "+written" last when its writer records how it left the file.
bool ApplyWrite(std::vector<std::string> f, JournalContents& contents) {
    const bool afterFollows = f.size() > 1 && f.back() == kAfterFollows;
    if (afterFollows) f.pop_back();
    const std::string kind = f[0];
    // The fields each kind has besides its name and step. "replaced S P B" has 4, which is own +
    // 2, so S is the step; once it is erased, P and B sit at f[1] and f[2], as in the form without
    // steps.
    const std::size_t own = kind == "created" ? 1 : kind == "grown" ? 4 : kind == "replaced" ? 2 : 0;
    if (own == 0 || (f.size() != own + 1 && f.size() != own + 2)) return false;
    JournalWrite write;
    if (f.size() == own + 2) {
        write.unit = f[1];
        f.erase(f.begin() + 1);
    }
    write.path = f[1];
    write.afterFollows = afterFollows;
    if (kind == "grown") {
        write.kind = JournalWrite::Kind::Grown;
        if (!ToNumber(f[2], write.oldLength) || !ToNumber(f[3], write.linkOffset) || !Unhex(f[4], write.linkBytes))
            return false;
    } else if (kind == "replaced") {
        write.kind = JournalWrite::Kind::Replaced;
        write.backup = f[2];
    }
    // Added only when every field was good, because "effect" and "undone" records count positions
    // in this list.
    contents.writes.push_back(std::move(write));
    return true;
}

// Applies one record; false when it is not one this reader knows in a whole form.
bool Apply(const std::vector<std::string>& f, JournalContents& contents, std::size_t& inputsSeen, Pending& pending) {
    const std::string& kind = f[0];
    if (kind == "created" || kind == "grown" || kind == "replaced") return ApplyWrite(f, contents);
    if (kind == "written" && (f.size() == 3 || f.size() == 4)) {
        JournalWrite* last = LastWriteOf(contents, f[1]);
        std::int64_t pages = -1;
        if (f.size() == 4 && !ToInt64(f[3], pages)) return false;
        // A record for a path with no write before it is passed over without ending the reading.
        if (last) {
            last->after = f[2];
            last->pagesBefore = pages;
        }
    } else if (kind == "unwritten" && f.size() == 2) {
        if (JournalWrite* last = LastWriteOf(contents, f[1])) {
            // `afterFollows` stays set, so the write now looks like one that ended before its last
            // step.
            last->after.clear();
            last->pagesBefore = -1;
        }
    } else if (kind == "copied" && f.size() == 3) {
        if (JournalWrite* last = LastWriteOf(contents, f[1])) last->oldContent = f[2];
    } else if (kind == "input" && f.size() >= 3) {
        JournalInput input;
        if (!ReadInput(f, input)) return false;
        contents.inputs.push_back(std::move(input));
        ++inputsSeen;
    } else if (kind == "results" && f.size() == 2) {
        pending.resultFiles.push_back(f[1]);
    } else if (kind == "plan" && f.size() == 5) {
        std::int64_t phase = 0;
        std::uint64_t files = 0;
        // The count guards against lost "results" lines: a plan that says 2 after only one of them
        // is refused, and the reading ends there.
        if (!ToInt64(f[2], phase) || !ToNumber(f[3], files) || files != pending.resultFiles.size()) return false;
        contents.planned = true;
        contents.planSessionId = f[1];
        contents.planPhase = static_cast<std::int32_t>(phase);
        contents.planText = f[4];
        contents.resultFiles = std::move(pending.resultFiles);
        // A later plan starts with no files and must bring its own.
        pending = Pending{};
    } else if (kind == "effect" && f.size() == 3) {
        std::uint64_t index = 0;
        // The index must name a write already read, so this record has to come after that write's
        // own.
        if (!ToNumber(f[1], index) || index >= contents.writes.size() || (f[2] != "0" && f[2] != "1")) return false;
        contents.effects[static_cast<std::size_t>(index)] = f[2] == "1";
    } else if (kind == "undone" && f.size() == 2) {
        std::uint64_t index = 0;
        if (!ToNumber(f[1], index) || index >= contents.writes.size()) return false;
        contents.writes[static_cast<std::size_t>(index)].undone = true;
    } else if ((kind == "planned" && (f.size() == 3 || f.size() == 4)) || (kind == "documents" && f.size() == 4)) {
        // Records of the end of the documents phase that a journal of an earlier form holds: read
        // past, so that its commit and the progress of its post-processing count.
    } else if (kind == "failed" && f.size() == 4) {
        contents.failedSteps[f[1]] = {f[2], f[3]};
    } else if (kind == "commit" && f.size() == 3) {
        std::uint64_t count = 0;
        // Every input read so far must be counted, so a commit whose inputs are not all there does
        // not count.
        if (!ToNumber(f[1], count) || count != inputsSeen) return false;
        contents.committed = true;
        contents.sessionId = f[2];
    } else if (kind == "moving" && f.size() == 3 && contents.committed) {
        // Before a commit this record, like "done", falls through to the refusal below and ends
        // the reading.
        contents.moving[f[1]] = f[2];
    } else if (kind == "done" && f.size() == 2 && contents.committed) {
        contents.done.insert(f[1]);
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string JournalLine(const std::vector<std::string>& fields) {
    std::string body;
    for (const std::string& field : fields) {
        // Encode never returns an empty text, so `body` is empty only before the first field.
        if (!body.empty()) body += ' ';
        body += Encode(field);
    }
    return Sum(body) + ' ' + body + '\n';
}

std::string JournalWriteLine(const JournalWrite& write) {
    std::vector<std::string> fields;
    switch (write.kind) {
    // The step is written even when empty (as "%"), so the reader finds the form with steps by its
    // field count.
    case JournalWrite::Kind::Created: fields = {"created", write.unit, write.path}; break;
    case JournalWrite::Kind::Grown:
        fields = {"grown", write.unit, write.path, std::to_string(write.oldLength), std::to_string(write.linkOffset),
                  Hex(write.linkBytes)};
        break;
    case JournalWrite::Kind::Replaced: fields = {"replaced", write.unit, write.path, write.backup}; break;
    }
    if (write.afterFollows) fields.emplace_back(kAfterFollows);
    return JournalLine(fields);
}

std::string JournalCommitLines(const std::string& sessionId, const std::vector<JournalInput>& inputs) {
    std::string lines;
    for (const JournalInput& input : inputs) lines += JournalLine(InputFields("input", input));
    lines += JournalLine({"commit", std::to_string(inputs.size()), sessionId});
    // These follow the commit because Apply refuses a "moving" record before it. Two inputs, one
    // with its copy placed, give two "input" lines, "commit 2" and one "moving" line.
    for (const JournalInput& input : inputs) {
        if (input.action == JournalInput::Action::Move && !input.target.empty())
            lines += JournalMovingLine(input.path, input.target);
    }
    return lines;
}

std::string JournalPlanLines(const std::string& sessionId, std::int32_t phase, const std::string& planText,
                             const std::vector<std::string>& resultFiles) {
    std::string lines;
    // These come first, since the plan record is checked against the number of them already read.
    for (const std::string& file : resultFiles) lines += JournalLine({"results", file});
    return lines +
           JournalLine({"plan", sessionId, std::to_string(phase), std::to_string(resultFiles.size()), planText});
}

std::string JournalWrittenLine(const std::string& path, const std::string& identity, std::int64_t pagesBefore) {
    // An unknown count is left out, and the reader puts -1 back for the missing field.
    if (pagesBefore < 0) return JournalLine({"written", path, identity});
    return JournalLine({"written", path, identity, std::to_string(pagesBefore)});
}

std::string JournalUnwrittenLine(const std::string& path) { return JournalLine({"unwritten", path}); }

std::string JournalCopiedLine(const std::string& path, const std::string& oldContent) {
    return JournalLine({"copied", path, oldContent});
}

std::string JournalFailedLine(const std::string& unit, const std::string& page, const std::string& why) {
    return JournalLine({"failed", unit, page, why});
}

std::string JournalEffectLine(std::size_t write, bool tookEffect) {
    return JournalLine({"effect", std::to_string(write), tookEffect ? "1" : "0"});
}

std::string JournalUndoneLine(std::size_t write) { return JournalLine({"undone", std::to_string(write)}); }

std::string JournalMovingLine(const std::string& input, const std::string& target) {
    return JournalLine({"moving", input, target});
}

std::string JournalDoneLine(const std::string& input) { return JournalLine({"done", input}); }

namespace {
// The blank belongs to the prefix; what follows it is the path, whatever blanks that holds.
constexpr std::string_view kInputCopyStep = "input ";
constexpr std::string_view kReportStep = "report ";
}  // namespace

std::string InputCopyStep(const std::string& input) { return std::string(kInputCopyStep) + input; }

std::optional<std::string> InputOfCopyStep(const std::string& unit) {
    if (unit.rfind(kInputCopyStep, 0) != 0) return std::nullopt;
    return unit.substr(kInputCopyStep.size());
}

std::string ReportStep(const std::string& report, std::size_t output) {
    return std::string(kReportStep) + report + " " + std::to_string(output);
}

bool IsReportStep(const std::string& unit) { return unit.rfind(kReportStep, 0) == 0; }

JournalContents ParseJournal(std::string_view text) {
    JournalContents contents;
    std::size_t inputsSeen = 0;
    Pending pending;
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;  // cut short
        // A refused line ends everything: later records may depend on it, so none of them is
        // tried.
        if (!SplitLine(text.substr(start, end - start), fields) || !Apply(fields, contents, inputsSeen, pending)) break;
        start = end + 1;
        // Moves on only past accepted lines, newline included, so it marks where the readable part
        // of the journal ends.
        contents.wholeLength = start;
    }
    // Without a commit no input may be moved or deleted. The writes and the plan stay, as undoing
    // or finishing the pass needs them.
    if (!contents.committed) contents.inputs.clear();
    return contents;
}

}  // namespace sv
