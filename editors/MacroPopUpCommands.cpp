/*
 * Carries out one pop-up command on one text box. DoPopUpCommand splits the command text, tries
 * the box edits and dialogs first, then the commands RunWindowCommand hands to other windows, and
 * last treats the text as a macro to insert. Dialogs run through WithFormsDisabled, and a
 * cancelled one leaves the box as it was. Text and selection are read afresh from the box for each
 * command and go back through SetText. IsOffered decides by the same command names, so a new
 * command needs an entry in both places.
 */
#include "editors/MacroPopUpCommands.h"

#include "foundation/PathLists.h"
#include "foundation/SvError.h"
#include "foundation/UtilIsValidFileName.h"
#include "foundation/ui/InterfaceHelpers.h"
#include "processing/MacroCatalogue.h"
#include "processing/clsMacros.h"

#include <utility>

namespace sv {

namespace {

constexpr std::size_t kNone = std::string::npos;

// 1-based position of the first (or last) occurrence of c; 0 when absent.
std::size_t FirstPos(std::string_view text, char c) {
    const std::size_t at = text.find(c);
    return at == kNone ? 0 : at + 1;
}
std::size_t LastPos(std::string_view text, char c) {
    const std::size_t at = text.rfind(c);
    return at == kNone ? 0 : at + 1;
}

// The report types the Reports panel adds as new reports.
bool IsNewReportCommand(const std::string& command) {
    return command == "<$RLOG>" || command == "<$RBCV>" || command == "<$RSES>" || command == "<$RDOC>" ||
           command == "<$RIMP>";
}

}  // namespace

// What counts is where the ends of the selection fall: one that spans a whole token, such as "<b>"
// selected in "x<b>y", is outside and gives true. The text behind the selection is searched first,
// then the text before it.
bool CheckMacroAtCaret(IPopUpTextBox& box, bool select) {
    const std::string text = box.Text();
    // A start or length past the end of the text is cut back, since substr throws when its start
    // lies beyond the end.
    const std::size_t s = std::min(box.SelStart(), text.size());
    const std::size_t l = std::min(box.SelLength(), text.size() - s);
    if (s == 0 && l == 0) return true;
    const std::string_view rest = std::string_view(text).substr(s + l);
    const std::size_t lt = FirstPos(rest, '<');
    const std::size_t gt = FirstPos(rest, '>');
    std::size_t begin = kNone;
    std::size_t end = kNone;
    if (gt == 0 || (lt != 0 && lt < gt)) {
        // No token closes after the selection: is the caret inside one that opens before it?
        if (s == 0) return true;
        const std::string_view head = std::string_view(text).substr(0, s);
        const std::size_t lt2 = LastPos(head, '<');
        const std::size_t gt2 = LastPos(head, '>');
        if (lt2 == 0 || (gt2 != 0 && gt2 > lt2)) return true;
        // In "<a><b>" with start 1 and length 2, the head is "<", so lt2 is 1, begin is 0 and end
        // is 2: the first token gets selected. A "<" that is never closed leaves end at kNone; the
        // answer is still false, but the selection stays as it is.
        begin = lt2 - 1;
        end = text.find('>', begin);
    } else {
        // In "a<b>c" with the caret at 2, the rest is "b>c" and gt is 2, so end is 2 + 0 + 2 - 1 =
        // 3, and the search back from there finds begin at 1.
        end = s + l + gt - 1;
        begin = text.rfind('<', end);
    }
    if (select && begin != kNone && end != kNone) box.SetSelection(begin, end - begin + 1);
    return false;
}

// Builds the whole new text and sets it in one step, so the box's change handling runs on the
// finished text. "abcd" with start 1, length 2 and the new text "X" becomes "aXd" with the caret
// at 2.
void ReplaceSelection(IPopUpTextBox& box, const std::string& text) {
    const std::string old = box.Text();
    const std::size_t start = std::min(box.SelStart(), old.size());
    const std::size_t length = std::min(box.SelLength(), old.size() - start);
    box.SetText(old.substr(0, start) + text + old.substr(start + length), start + text.size());
}

MacroPopUpCommands::MacroPopUpCommands(clsMacros& macros, PopUpServices services)
    : macros_(macros), services_(std::move(services)) {}

bool MacroPopUpCommands::IsOffered(std::string_view name) const {
    if (name.empty() || name.front() != '$') return true;
    for (std::string_view always : {"$SEP", "$DD", "$DF", "$CL", "$AN", "$AA", "$ANS", "$AAS"}) {
        if (name == always) return true;
    }
    const auto has = [](const auto& service) { return static_cast<bool>(service); };
    // Both dialogs must be present because SelectOrSaveFile picks one only when the command runs,
    // by the box's "filesave" item.
    if (name == "$SF") return has(services_.openFile) && has(services_.saveFile);
    if (name == "$SD") return has(services_.selectFolder);
    if (name == "$SM") return has(services_.fileList);
    if (name == "$CPY") return has(services_.setClipboardText);
    if (name == "$PST") return has(services_.clipboardText);
    if (name == "$IF") return has(services_.useInputSource);
    if (name == "$SP") return has(services_.selectSampleFile);
    if (name == "$RLOG" || name == "$RBCV" || name == "$RSES" || name == "$RDOC" || name == "$RIMP") {
        return has(services_.newReport);
    }
    if (name == "$PREP") return has(services_.presetReport);
    if (name == "$SUPT") return has(services_.submitFiles);
    return false;  // "$DE", "$BVS" and any other: no command does them
}

void MacroPopUpCommands::DoPopUpCommand(IPopUpTextBox& box, const std::string& text) {
    // The first colon splits: "<$PREP>:PSTD" gives "<$PREP>" and "PSTD", and further colons stay
    // in the parameter. Without a colon the whole text is the command.
    const std::size_t colon = text.find(':');
    const std::string command = text.substr(0, colon);
    const std::string parameter = colon == kNone ? std::string() : text.substr(colon + 1);
    const std::string boxText = box.Text();

    if (command == "<$SF>") {
        SelectOrSaveFile(box);
    } else if (command == "<$SD>") {
        SelectFolder(box);
    } else if (command == "<$SM>") {
        if (!services_.fileList) return;
        // The list comes back through this captured variable, because the plain string of
        // WithFormsDisabled could not tell a cancelled dialog from an empty list. An empty list
        // closed with OK clears the box.
        std::optional<std::string> list;
        WithFormsDisabled([&] {
            list = services_.fileList(boxText, box.BindingItem("filefilters"));
            return std::string();
        });
        if (list) box.SetText(*list, list->size());
    } else if (command == "<$DD>") {
        box.SetText(defaultFolderTemplate, defaultFolderTemplate.size());
    } else if (command == "<$DF>") {
        box.SetText(defaultFileTemplate, defaultFileTemplate.size());
    } else if (command == "<$CL>") {
        box.SetText({}, 0);
    } else if (command == "<$CPY>") {
        if (services_.setClipboardText) services_.setClipboardText(boxText);
    } else if (command == "<$PST>") {
        const std::optional<std::string> clip = services_.clipboardText ? services_.clipboardText() : std::nullopt;
        if (!clip || clip->empty()) return;
        // The pasted text replaces the whole box text, not just the selection.
        const std::string pasted = FilterInsertedText(box.Rules(), *clip);
        box.SetText(pasted, pasted.size());
    } else if (command == "<$AN>") {
        ReplaceSelection(box, AnyNumberChar());
    } else if (command == "<$AA>") {
        ReplaceSelection(box, AnyCharChar());
    } else if (command == "<$ANS>") {
        // This symbol goes behind the whole text wherever the caret stands, unlike the two
        // single-character symbols above, which replace the selection.
        box.SetText(boxText + NumbersToEndChar(), boxText.size() + NumbersToEndChar().size());
    } else if (command == "<$AAS>") {
        box.SetText(boxText + CharsToEndChar(), boxText.size() + CharsToEndChar().size());
    } else if (RunWindowCommand(command, parameter)) {
        // handed to the window that takes it
    } else if (command.rfind("<$", 0) == 0) {
        // A catalogue command no window does ("<$DE>", "<$BVS>"): the box keeps its text.
    } else if (!command.empty() && command.front() == '*') {
        // The star marks a macro that replaces everything: "*<OutputRoot>" leaves "<OutputRoot>"
        // as the whole text.
        const std::string token = command.substr(1);
        box.SetText(token, token.size());
    } else {
        ReplaceSelection(box, command);
    }
}

// The result tells whether the command belongs to this group, not whether anything ran: with an
// empty service it is still true. DoPopUpCommand must ask here before its general "<$" branch,
// which would otherwise swallow these commands.
bool MacroPopUpCommands::RunWindowCommand(const std::string& command, const std::string& parameter) {
    if (IsNewReportCommand(command)) {
        if (services_.newReport) services_.newReport(command);
    } else if (command == "<$PREP>") {
        if (services_.presetReport) services_.presetReport(parameter);
    } else if (command == "<$SUPT>") {
        if (services_.submitFiles) services_.submitFiles(parameter);
    } else if (command == "<$IF>") {
        if (services_.useInputSource) services_.useInputSource();
    } else if (command == "<$SP>") {
        if (services_.selectSampleFile) services_.selectSampleFile();
    } else {
        return false;
    }
    return true;
}

// Exceptions other than SvError pass through: SelectFileIntoTextBox reports them, SelectFolder
// leaves them to its caller.
std::string MacroPopUpCommands::ExpandedStart(const std::string& text) {
    try {
        return macros_.Expand(text, true);
    } catch (const SvError&) {
        return {};  // a macro whose value cannot be made here: the dialog starts at its default
    }
}

std::string MacroPopUpCommands::WithFormsDisabled(const std::function<std::string()>& dialog) {
    // The windows come back however the dialog ends.
    struct Enable {
        const PopUpServices& services;
        ~Enable() {
            if (services.formsEnable) services.formsEnable(true);
        }
    } enable{services_};
    // The guard exists before the windows are disabled, so they are enabled again even if this
    // call throws.
    if (services_.formsEnable) services_.formsEnable(false);
    return dialog();
}

void MacroPopUpCommands::SelectOrSaveFile(IPopUpTextBox& box) {
    const std::string types = box.BindingItem("filesave");
    if (types.empty()) {
        SelectFileIntoTextBox(box, box.BindingItem("filefilters"), box.BindingItem("filetitle"));
        return;
    }
    if (!services_.saveFile) return;
    const std::string text = box.Text();
    const std::string defext = box.BindingItem("defext");
    // The save dialog starts at the text as written, with its macros unexpanded, while the open
    // and folder dialogs get the expanded text.
    const std::string path = WithFormsDisabled([&] { return services_.saveFile(text, types, defext); });
    if (!path.empty()) box.SetText(path, path.size());
}

void MacroPopUpCommands::SelectFileIntoTextBox(IPopUpTextBox& box, const std::string& filters,
                                               const std::string& title) {
    if (!services_.openFile) return;
    try {
        const std::string start = ExpandedStart(box.Text());
        const std::string path = WithFormsDisabled([&] { return services_.openFile(start, filters, title); });
        if (!path.empty()) box.SetText(path, path.size());
    } catch (...) {
        // The error is stored first, inside the handler where the exception is still current; the
        // message call itself is given just the heading.
        SetPendingError(CurrentErrorAsSvError());
        ShowErrorMessage("FileOpen");
    }
}

void MacroPopUpCommands::SelectFolder(IPopUpTextBox& box) {
    if (!services_.selectFolder) return;
    const std::string start = ExpandedStart(box.Text());
    const std::string title = box.BindingItem("dirtitle");
    std::string folder = WithFormsDisabled([&] { return services_.selectFolder(start, title); });
    // This test stands before the separator and path steps, so a cancelled dialog cannot change
    // the box.
    if (folder.empty()) return;
    AddTrailingSeparator(folder);
    folder = ReplaceMyDocumentsPath(folder);
    box.SetText(folder, folder.size());
}

}  // namespace sv
