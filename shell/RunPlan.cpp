#include "shell/RunPlan.h"

#include "foundation/UtilStrings.h"

namespace sv {

namespace {

bool IsOneOf(const std::string& arg, std::initializer_list<const char*> names) {
    const std::string lower = ToLowerAscii(arg);
    for (const char* name : names) {
        if (lower == name) return true;
    }
    return false;
}

// --help, -h, -? (or --version) anywhere on the command line.
std::optional<RunMode> AskedForUsage(const clsCmdLine& cmdLine) {
    for (const std::string& arg : cmdLine.Strings()) {
        if (IsOneOf(arg, {"--help", "-help", "-h", "-?"})) return RunMode::Usage;
        if (IsOneOf(arg, {"--version", "-version"})) return RunMode::Version;
    }
    return std::nullopt;
}

// The value option that args[i] names alone ("-c") when the next argument is no option: the
// value parted from its option by a blank; else nullptr.
const char* BareValueOption(const std::vector<std::string>& args, std::size_t i) {
    if (i + 1 >= args.size() || args[i + 1].empty() || clsCmdLine::IsOptionToken(args[i + 1])) return nullptr;
    for (const char* key : kValueOptionKeys) {
        if (ToLowerAscii(args[i]) == std::string("-") + key) return key;
    }
    return nullptr;
}

// Values parted from their options, and arguments that belong to no option (the rest of an
// unquoted path with a blank): the run would go without what they were meant to say.
void FindArgumentsOfNoOption(const clsCmdLine& cmdLine, RunPlan& plan) {
    const std::vector<std::string> args = cmdLine.Strings();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (BareValueOption(args, i)) {
            plan.errors.push_back(BlankBeforeValueText(args[i], args[i + 1]));
            ++i;
        } else if (!args[i].empty() && !clsCmdLine::IsOptionToken(args[i])) {
            plan.errors.push_back(StrayArgumentText(i > 0 ? args[i - 1] : std::string(), args[i]));
        }
    }
}

// The modes that load the -c project with the -f sources and may start a session.
void PlanProjectLoad(const clsCmdLine& cmdLine, RunPlan& plan) {
    plan.load = PlanLoad::CommandLineProject;
    if (cmdLine.IsPresent("c")) {
        plan.projectFile = cmdLine.GetString("c", "");
        if (plan.projectFile.empty()) plan.errors.push_back(kEmptyProjectOptionText);
    }
}

void PlanSources(const clsCmdLine& cmdLine, RunPlan& plan) {
    if (cmdLine.IsPresent("f")) plan.sourceText = SourceTextFromCommandLine(cmdLine.GetStrings("f"));
}

std::vector<std::string> RunOptionsPresent(const clsCmdLine& cmdLine) {
    std::vector<std::string> present;
    for (const char* key : kRunOptionKeys) {
        if (cmdLine.IsPresent(key)) present.emplace_back(key);
    }
    return present;
}

void PlanSessionRun(const clsCmdLine& cmdLine, const std::string& option, RunPlan& plan) {
    plan.runOption = option;
    plan.bCmdLineMode = true;
    plan.bAutoRun = true;
    plan.bMonitorMode = option == "um" || option == "sx";
    plan.bProcessMode = option == "up" || option == "p";
    // The runs that end with the error report delete an old -e file before anything is loaded; a
    // monitoring run, which writes its lines as they come, deletes it as it starts (RunningErrorLog).
    plan.bDeleteErrorLog = plan.bProcessMode;
    plan.bErrorsReportedAtEnd = plan.bProcessMode;
    PlanProjectLoad(cmdLine, plan);
    PlanSources(cmdLine, plan);
    if (option == "p") {
        plan.mode = RunMode::ProcessRun;
    } else if (option == "sx") {
        plan.mode = RunMode::MonitorRun;
    } else {
        plan.mode = RunMode::WindowRun;
        plan.bShowWindow = true;
    }
}

}  // namespace

RunPlan PlanStartByCommandLine(const clsCmdLine& cmdLine) {
    RunPlan plan;
    if (const std::optional<RunMode> usage = AskedForUsage(cmdLine)) {
        plan.mode = *usage;
        return plan;
    }
    plan.errors = cmdLine.IncludeErrors();
    FindArgumentsOfNoOption(cmdLine, plan);
    if (plan.errors.size() > cmdLine.IncludeErrors().size()) {
        // A value parted from its option, or an argument of no option: the run would go without
        // it, so nothing runs.
        plan.mode = RunMode::Conflict;
        plan.bErrorsReportedAtEnd = true;
        return plan;
    }
    if (cmdLine.IsPresent("sl")) {
        plan.mode = RunMode::SessionsManager;
        return plan;
    }
    plan.statusPipeName = cmdLine.GetString("n", "");
    plan.bStartHidden = cmdLine.IsPresent("sh");

    if (cmdLine.IsPresent("ui") || cmdLine.IsEmptyCommandLine()) {
        plan.mode = RunMode::Interactive;
        plan.bConfigLoaded = true;
        plan.load = PlanLoad::WorkingState;
        plan.bShowWindow = true;
        return plan;
    }
    if (cmdLine.IsPresent("uc")) {
        plan.mode = RunMode::ConfigureOnly;
        plan.bConfigOnlyMode = true;
        plan.bCmdLineMode = true;
        plan.bConfigLoaded = true;
        PlanProjectLoad(cmdLine, plan);
        plan.bShowWindow = true;
        return plan;
    }

    const std::vector<std::string> runOptions = RunOptionsPresent(cmdLine);
    if (runOptions.size() > 1) {
        plan.mode = RunMode::Conflict;
        plan.errors.push_back(kConflictingOptionsText);
        plan.bErrorsReportedAtEnd = true;
        return plan;
    }
    if (runOptions.empty()) {
        // An options file that could not be read may be where the run option was: a start that
        // would stay and serve requests, looking healthy, says so and ends instead.
        plan.mode = cmdLine.IncludeErrors().empty() ? RunMode::ServicesOnly : RunMode::Conflict;
        plan.bErrorsReportedAtEnd = plan.mode == RunMode::Conflict;
        return plan;
    }
    if (runOptions.front() == "uy") {
        plan.mode = RunMode::OpenOnly;
        plan.runOption = "uy";
        plan.bConfigLoaded = true;
        PlanProjectLoad(cmdLine, plan);
        PlanSources(cmdLine, plan);
        plan.bShowWindow = true;
        return plan;
    }
    PlanSessionRun(cmdLine, runOptions.front(), plan);
    return plan;
}

std::string BlankBeforeValueText(const std::string& option, const std::string& value) {
    return "Option " + option + " has no value: write the value directly after the option, without a blank (" +
           option + value + ")";
}

namespace {

// An option that takes a value, given one glued to it ("-c/my", "-sr/st.xml").
bool IsOptionWithValue(const std::string& arg) {
    const std::string lower = ToLowerAscii(arg);
    if (lower.rfind("-sr", 0) == 0) return lower.size() > 3;
    if (lower.size() < 3 || lower[0] != '-') return false;
    for (const char* key : kValueOptionKeys) {
        if (lower[1] == key[0]) return true;
    }
    return false;
}

}  // namespace

std::string StrayArgumentText(const std::string& previous, const std::string& argument) {
    std::string text = "Argument " + argument + " belongs to no option: ";
    if (IsOptionWithValue(previous)) {
        // Most likely the rest of a value with a blank in it.
        return text + "quote an option whose value holds blanks whole (\"" + previous + " " + argument + "\")";
    }
    return text + "an option begins with - and its value follows it without a blank (-c/jobs/a.svp)";
}

std::string SourceTextFromCommandLine(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) text += "\"" + value + "\" ";
    return text;
}

std::string GetCmdOption(const std::string& key) {
    return gCmdLine().GetString(key, "");
}

std::string GetProjectFileOption() {
    return GetCmdOption("c");
}

std::string GetResultFileOption() {
    return GetCmdOption("r");
}

}  // namespace sv
