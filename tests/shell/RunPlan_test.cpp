/*
 * Checks how a command line becomes a start plan: the mode, what is loaded, the flags, the project
 * and source texts, the status pipe name and the errors. The arguments are parsed and planned in
 * memory, so no run is started and a plan is simply compared field by field. Most tests are tables
 * whose rows pair arguments with the expected outcome. RunMode::Conflict stands for more than
 * clashing options: stray arguments and, without a run option, unreadable options files end there
 * too. The last two tests cover the usage text and the version and title texts.
 */
#include "shell/RunPlan.h"

#include "shell/AppVersionText.h"
#include "shell/CommandLineUsage.h"
#include "tests/shell/CmdLineTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

namespace sv {
namespace {

using test::Strings;

// Goes through the real parsing step first, so the tests also cover letter case, values joined to
// their options and options files, not just the planning.
RunPlan PlanFor(const Strings& args) {
    return PlanStartByCommandLine(test::ParsedArgs(args));
}

// The plan's flags as words, so a table row reads as the set of flags it expects.
std::string FlagWords(const RunPlan& p) {
    std::string w;
    // The order here fixes the order of words in the expected strings: command line, automatic run
    // and monitor give "cmdline autorun monitor". A flag that is set unexpectedly shows up as an
    // extra word, so a row also checks the flags it leaves out.
    const std::pair<bool, const char*> flags[] = {
        {p.bStartHidden, "hidden"}, {p.bConfigOnlyMode, "configonly"}, {p.bCmdLineMode, "cmdline"},
        {p.bAutoRun, "autorun"},    {p.bMonitorMode, "monitor"},       {p.bProcessMode, "process"},
        {p.bConfigLoaded, "loaded"}, {p.bShowWindow, "window"},        {p.bDeleteErrorLog, "delete-e"},
        {p.bErrorsReportedAtEnd, "report-at-end"},
    };
    for (const auto& [on, word] : flags) {
        if (!on) continue;
        if (!w.empty()) w += ' ';
        w += word;
    }
    return w;
}

TEST(RunPlan, EveryStartOptionGivesItsModeLoadAndFlags) {
    struct Case {
        Strings args;
        RunMode mode;
        PlanLoad load;
        const char* flags;
        const char* runOption;
    };
    using M = RunMode;
    using L = PlanLoad;
    // The rows show the precedence. -sl wins even over -ui, and -ui and -uc are settled before the
    // run options are checked for conflicts. After that, different run options clash, but repeats
    // do not: -uy with -p is a conflict, while -p with -P is one process run. With no run option
    // the outcome is ServicesOnly, whereas an empty command line opens the interactive window. The
    // last column is the run option in lower case without its dash, empty where none decided the
    // mode.
    const Case cases[] = {
        {{}, M::Interactive, L::WorkingState, "loaded window", ""},
        {{"-ui"}, M::Interactive, L::WorkingState, "loaded window", ""},
        {{"-UI", "-p"}, M::Interactive, L::WorkingState, "loaded window", ""},  // -ui wins, no conflict check
        {{"-ui", "-sh"}, M::Interactive, L::WorkingState, "hidden loaded window", ""},
        {{"-uc"}, M::ConfigureOnly, L::CommandLineProject, "configonly cmdline loaded window", ""},
        {{"-uc", "-ux", "-p"}, M::ConfigureOnly, L::CommandLineProject, "configonly cmdline loaded window", ""},
        {{"-uy", "-c/j/a.svp"}, M::OpenOnly, L::CommandLineProject, "loaded window", "uy"},
        {{"-ux"}, M::WindowRun, L::CommandLineProject, "cmdline autorun window", "ux"},
        {{"-up"}, M::WindowRun, L::CommandLineProject,
         "cmdline autorun process window delete-e report-at-end", "up"},
        {{"-um"}, M::WindowRun, L::CommandLineProject, "cmdline autorun monitor window", "um"},
        {{"-p"}, M::ProcessRun, L::CommandLineProject, "cmdline autorun process delete-e report-at-end", "p"},
        {{"-P"}, M::ProcessRun, L::CommandLineProject, "cmdline autorun process delete-e report-at-end", "p"},
        {{"-pxyz"}, M::ProcessRun, L::CommandLineProject, "cmdline autorun process delete-e report-at-end", "p"},
        {{"-sx"}, M::MonitorRun, L::CommandLineProject, "cmdline autorun monitor", "sx"},
        {{"-sx", "-sh"}, M::MonitorRun, L::CommandLineProject, "hidden cmdline autorun monitor", "sx"},
        {{"/p"}, M::Conflict, L::Nothing, "report-at-end", ""},  // a path, not an option: no option's value
        {{"-sh"}, M::ServicesOnly, L::Nothing, "hidden", ""},
        {{"-c/j/a.svp", "-f/in"}, M::ServicesOnly, L::Nothing, "", ""},  // nothing is loaded
        {{"-n", "-e/tmp/e.txt"}, M::ServicesOnly, L::Nothing, "", ""},
        {{"-uy", "-p"}, M::Conflict, L::Nothing, "report-at-end", ""},
        {{"-ux", "-up", "-um", "-p", "-sx"}, M::Conflict, L::Nothing, "report-at-end", ""},
        {{"-p", "-P"}, M::ProcessRun, L::CommandLineProject, "cmdline autorun process delete-e report-at-end", "p"},
        {{"-sl", "-p", "-ux"}, M::SessionsManager, L::Nothing, "", ""},
        {{"-sl", "-ui"}, M::SessionsManager, L::Nothing, "", ""},
    };
    for (const Case& c : cases) {
        std::string label;
        // The label names the failing row by its arguments; for the empty command line it is empty
        // too.
        for (const std::string& a : c.args) label += a + " ";
        const RunPlan p = PlanFor(c.args);
        EXPECT_EQ(p.mode, c.mode) << label;
        EXPECT_EQ(p.load, c.load) << label;
        EXPECT_EQ(FlagWords(p), c.flags) << label;
        EXPECT_EQ(p.runOption, c.runOption) << label;
        // Conflict rows carry messages, whose wording other tests check. In the remaining rows an
        // error would mean that a valid start is reported as faulty.
        if (c.mode != RunMode::Conflict) {
            EXPECT_TRUE(p.errors.empty()) << label;
        }
    }
}

// The message is the same whichever options clash: it lists all six, though only -uy and -p are
// given here. The -c and -f values must not reach the plan, because a conflicting start loads no
// project.
TEST(RunPlan, ConflictNamesEveryRunOptionAndLoadsNothing) {
    const RunPlan p = PlanFor({"-uy", "-c/j/a.svp", "-p", "-f/in"});
    EXPECT_EQ(p.mode, RunMode::Conflict);
    EXPECT_EQ(p.errors,
              Strings{"Conflicting start options.  Activate only one of options: -uy, -ux, -up, -um, -p, -sx"});
    EXPECT_EQ(p.projectFile, "");
    EXPECT_FALSE(p.sourceText.has_value());
    // Conflicting options with an empty -c: the conflict alone, since nothing is loaded.
    EXPECT_EQ(PlanFor({"-ux", "-sx", "-c"}).errors.size(), 1u);
}

TEST(RunPlan, ProjectOptionAndItsEmptyValue) {
    // Option and value are one argument here. The blank after -c and the surrounding quotes are
    // dropped, while the blank inside the path stays.
    const RunPlan named = PlanFor({"-p", "-c \"/jobs/a b.svp\""});
    EXPECT_EQ(named.projectFile, "/jobs/a b.svp");
    EXPECT_TRUE(named.errors.empty());

    // An empty -c and a missing -c both leave projectFile empty, so only the error tells them
    // apart. The comparison is exact, including the blank that ends the message.
    for (const char* mode : {"-uc", "-uy", "-ux", "-up", "-um", "-p", "-sx"}) {
        const RunPlan empty = PlanFor({mode, "-c"});
        EXPECT_EQ(empty.load, PlanLoad::CommandLineProject) << mode;
        EXPECT_EQ(empty.projectFile, "") << mode;
        EXPECT_EQ(empty.errors, Strings{"Project file name [option -c] is empty "}) << mode;
    }
    // Without -c the working configuration is loaded and nothing is wrong.
    const RunPlan absent = PlanFor({"-p"});
    EXPECT_EQ(absent.projectFile, "");
    EXPECT_TRUE(absent.errors.empty());
}

// Each -f value is put in quotes and followed by a blank, so a path holding blanks stays one item.
// With -fA and "-f /in/b c" the text becomes "A" "/in/b c" and a final blank, and the -c between
// them does not disturb the order. Without -f the optional has no value, which is different from
// an empty list of sources.
TEST(RunPlan, SourceOptionsReplaceTheProjectSourcesInOrder) {
    const RunPlan p = PlanFor({"-p", "-fA", "-c/j/a.svp", "-f /in/b c"});
    ASSERT_TRUE(p.sourceText.has_value());
    EXPECT_EQ(*p.sourceText, "\"A\" \"/in/b c\" ");

    EXPECT_EQ(PlanFor({"-uy", "-f/in"}).sourceText, std::optional<std::string>("\"/in\" "));
    EXPECT_EQ(PlanFor({"-ux", "-f/in"}).sourceText, std::optional<std::string>("\"/in\" "));
    EXPECT_FALSE(PlanFor({"-p"}).sourceText.has_value());
    // Configure-only mode edits the project as it is.
    EXPECT_FALSE(PlanFor({"-uc", "-f/in"}).sourceText.has_value());
}

// A blank between -n and the name is dropped, and an empty name means that no pipe was asked for.
// The first row has no run option, yet the name is still kept.
TEST(RunPlan, StatusPipeIsOpenedInEveryModeButTheSessionsManager) {
    EXPECT_EQ(PlanFor({"-nJobPipe"}).statusPipeName, "JobPipe");
    EXPECT_EQ(PlanFor({"-p", "-n JobPipe"}).statusPipeName, "JobPipe");
    EXPECT_EQ(PlanFor({"-ui", "-nJobPipe"}).statusPipeName, "JobPipe");
    EXPECT_EQ(PlanFor({"-p"}).statusPipeName, "");
    EXPECT_EQ(PlanFor({"-sl", "-nJobPipe"}).statusPipeName, "");
}

TEST(RunPlan, OptionsFileErrorsComeFirstAmongTheErrors) {
    test::TempDir dir;
    const std::string missing = dir.File("nope.txt");
    // The missing options file does not change the mode, because -p stands on the command line
    // itself. Both errors are kept in the plan, so neither hides the other.
    const RunPlan p = PlanFor({"-p", "-i" + missing, "-c"});
    EXPECT_EQ(p.mode, RunMode::ProcessRun);
    EXPECT_EQ(p.errors, (Strings{"Options file not found: " + missing, "Project file name [option -c] is empty "}));

    // The run options may come from an options file.
    const std::string opts = dir.Write("opts.txt", "-ux\n-p\n");
    // Each line of the options file counts as an argument of its own, so these two lines clash
    // just as -ux and -p typed directly would.
    EXPECT_EQ(PlanFor({"-i" + opts}).mode, RunMode::Conflict);
    // A command line whose options file adds nothing is not an empty command line.
    const std::string comments = dir.Write("comments.txt", "# nothing\n");
    EXPECT_EQ(PlanFor({"-i" + comments}).mode, RunMode::ServicesOnly);
}

// Without a run option, an options file that could not be read may be where the run option was:
// the start says so and ends, instead of staying as though it served requests as asked.
TEST(RunPlan, AnOptionsFileThatCouldNotBeReadEndsAStartWithoutRunOption) {
    test::TempDir dir;
    const std::string missing = dir.File("service.opts");
    // The file names itself in its own -i line, so reading has to stop instead of going round for
    // ever, and must report the loop just once.
    const std::string selfIncluding = dir.Write("self.opts", "-i" + dir.File("self.opts") + "\n");
    // Neither -sh nor -e is a run option, so giving them beside the unreadable file does not
    // rescue the start.
    const std::pair<Strings, Strings> cases[] = {
        {{"-i" + missing}, {"Options file not found: " + missing}},
        {{"-sh", "-i" + missing, "-e/var/log/e.txt"}, {"Options file not found: " + missing}},
        {{"-i" + selfIncluding}, {"Options file includes itself: " + selfIncluding}},
    };
    for (const auto& [args, errors] : cases) {
        SCOPED_TRACE(args.front());
        const RunPlan p = PlanFor(args);
        EXPECT_EQ(p.mode, RunMode::Conflict);
        EXPECT_TRUE(p.bErrorsReportedAtEnd);
        EXPECT_EQ(p.errors, errors);
    }
}

TEST(RunPlan, HelpAndVersionWinOverEveryOtherOption) {
    // Help and version are looked for in any letter case and at any position, before conflicts are
    // checked: -H with -p and -sx gives the usage and no error, although -p and -sx alone would
    // clash.
    const std::pair<Strings, RunMode> cases[] = {
        {{"--help"}, RunMode::Usage},          {{"-h"}, RunMode::Usage},
        {{"-?"}, RunMode::Usage},              {{"-H", "-p", "-sx"}, RunMode::Usage},
        {{"-ui", "--help"}, RunMode::Usage},   {{"--version"}, RunMode::Version},
        {{"-p", "--VERSION"}, RunMode::Version},
    };
    for (const auto& [args, mode] : cases) {
        SCOPED_TRACE(args.back());
        const RunPlan p = PlanFor(args);
        EXPECT_EQ(p.mode, mode);
        EXPECT_TRUE(p.errors.empty());
    }
    // Help has to be the whole argument. Since -hx still begins with a dash, it is not reported as
    // a stray argument either.
    EXPECT_EQ(PlanFor({"-hx"}).mode, RunMode::ServicesOnly);  // not a help option
}

// A value parted from its option by a blank, or an argument that is no option and no option's
// value (the rest of a path with a blank that was not quoted), is an error and nothing runs: the
// run would go without what it says. Empty arguments say nothing.
TEST(RunPlan, AValuePartedFromItsOptionOrAnArgumentOfNoOptionIsAnErrorAndNothingRuns) {
    struct Case {
        Strings args;
        Strings errors;
    };
    const std::string unquoted = " belongs to no option: quote an option whose value holds blanks whole ";
    const std::string noOption =
        " belongs to no option: an option begins with - and its value follows it without a blank (-c/jobs/a.svp)";
    // The hint depends on what stands before the stray argument. After a bare option that takes a
    // value, the two are joined: -c and p.svp suggest -cp.svp. After an option that already has a
    // value, the whole is shown in quotes. After anything else, such as -sx, which takes no value,
    // the argument belongs to no option. In the last row p.svp is used up by the error about -c,
    // so q.svp gets the plain message. Even -ui, which otherwise overrides conflicts, does not
    // excuse a stray argument.
    const Case cases[] = {
        {{"-c", "p.svp", "-p"},
         {"Option -c has no value: write the value directly after the option, without a blank (-cp.svp)"}},
        {{"-p", "-f", "/scans", "-e", "err.txt"},
         {"Option -f has no value: write the value directly after the option, without a blank (-f/scans)",
          "Option -e has no value: write the value directly after the option, without a blank (-eerr.txt)"}},
        {{"-sx", "-R", "r.xml"},
         {"Option -R has no value: write the value directly after the option, without a blank (-Rr.xml)"}},
        {{"-c/my", "jobs/a.svp", "-p"}, {"Argument jobs/a.svp" + unquoted + "(\"-c/my jobs/a.svp\")"}},
        {{"-p", "-f/scans/new", "batch", "-e/tmp/e.txt"}, {"Argument batch" + unquoted + "(\"-f/scans/new batch\")"}},
        {{"-sx", "-sr/run/st", "1.xml"}, {"Argument 1.xml" + unquoted + "(\"-sr/run/st 1.xml\")"}},
        {{"/jobs/a.svp", "-p"}, {"Argument /jobs/a.svp" + noOption}},
        {{"-sx", "p"}, {"Argument p" + noOption}},
        {{"-ui", "x"}, {"Argument x" + noOption}},
        {{"-c", "p.svp", "q.svp", "-p"},
         {"Option -c has no value: write the value directly after the option, without a blank (-cp.svp)",
          "Argument q.svp" + noOption}},
    };
    for (const Case& c : cases) {
        // Reads the second argument without a check, so each row needs at least two.
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const RunPlan p = PlanFor(c.args);
        EXPECT_EQ(p.mode, RunMode::Conflict);
        EXPECT_TRUE(p.bErrorsReportedAtEnd);
        EXPECT_EQ(p.errors, c.errors);
    }
    // A bare option before another option, or last, is only an empty value.
    EXPECT_EQ(PlanFor({"-c", "-p"}).mode, RunMode::ProcessRun);
    EXPECT_EQ(PlanFor({"-p", "-f"}).mode, RunMode::ProcessRun);
    // The blank inside the -c argument is no error, because the path arrived as a single argument.
    EXPECT_EQ(PlanFor({"-p", "", "-c/jobs/a b.svp"}).mode, RunMode::ProcessRun);
}

// The usage names every start option, the window's too, in its entries (lines that begin with two
// blanks).
TEST(CommandLineUsage, NamesEveryStartOption) {
    std::vector<std::string> entries;
    std::istringstream lines(UsageText());
    for (std::string line; std::getline(lines, line);) {
        // Only indented lines are kept, so an option that is merely mentioned in the surrounding
        // text does not count as documented.
        if (line.rfind("  ", 0) == 0) entries.push_back(line);
    }
    for (const char* option : {"-p", "-sx", "-c<project>", "-f<file", "-e<file>", "-r<file>", "-n<name>", "-sr[<file>]",
                               "-sv", "-i<file>", "--help", "--version", "-ui", "-uc", "-uy", "-ux", "-up", "-um",
                               "-sh", "-sl"}) {
        // The option may stand anywhere in an entry. Where the searched text includes a
        // placeholder, as in -c<project>, that has to be present as well.
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [&](const std::string& entry) { return entry.find(option) != std::string::npos; }))
            << option;
    }
}

TEST(AppVersionText, TitleIsTheProductNameAndThreeNumbers) {
    // The whole text has to match, so 1.2 or 1.2.3-beta would fail. No particular number is
    // expected, so raising the version leaves the test valid.
    EXPECT_TRUE(std::regex_match(GetVersionText(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << GetVersionText();
    EXPECT_EQ(GetTitleText(), "Sortivo v" + GetVersionText());
}

}  // namespace
}  // namespace sv
