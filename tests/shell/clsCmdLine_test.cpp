/*
 * Feeds command lines to clsCmdLine and compares the arguments, options, values and include errors
 * that come out. A command line enters either as one text, which Parse must split at blanks and
 * quotes, or as a ready list, which is taken without splitting. The lookups by key then work on
 * the resulting list, so an index counts options and file names alike. With expansion on, an -i
 * argument gives way to the lines of the file it names, and problems with that file are collected
 * in IncludeErrors while parsing goes on.
 */
#include "shell/clsCmdLine.h"

#include "foundation/KnownFolders.h"
#include "tests/shell/CmdLineTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {
namespace {

using test::Strings;

// The text goes through the splitting Parse, so quotes and blanks matter here, unlike in FromArgs.
// With expand false an -i argument stays in the list as an ordinary option.
clsCmdLine FromText(const std::string& text, bool expand = true) {
    clsCmdLine c;
    c.Parse(text, expand);
    return c;
}

clsCmdLine FromArgs(const Strings& args, bool expand = true) {
    return test::ParsedArgs(args, expand);
}

TEST(CmdLineSplit, TextIsSplitAtBlanksWithQuotedStretches) {
    struct Case {
        const char* text;
        Strings args;
    };
    // Each blank outside quotes ends an argument, so in "a  b" the second blank ends an empty one.
    // Quotes go at this stage only when they enclose the whole argument; in -c"/a b/x.svp" they
    // stay in the list and GetString removes them later. An unpaired quote discards the whole
    // text, including the -p before it.
    const Case cases[] = {
        {"", {""}},
        {"-p", {"-p"}},
        {"-p -c/j/a.svp", {"-p", "-c/j/a.svp"}},
        {"a  b", {"a", "", "b"}},                      // two blanks leave an empty argument
        {" a", {"a"}},                                  // a leading blank leaves none
        {"a b ", {"a", "b"}},
        {"x y z", {"x", "y", "z"}},                     // a last one-character argument is kept
        {"-c\"/a b/x.svp\" -p", {"-c\"/a b/x.svp\"", "-p"}},
        {"\"-c/a b/x.svp\" -p", {"-c/a b/x.svp", "-p"}},  // quotes around the whole argument go
        {"\"/in/a b.tif\" \"/in/c d.tif\"", {"/in/a b.tif", "/in/c d.tif"}},
        {"-p \"/in/a b.tif", {""}},                     // an odd number of quotes: no argument at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromText(c.text).Strings(), c.args) << "[" << c.text << "]";
    }
}

TEST(CmdLineSplit, ArgumentListIsTakenAsItIs) {
    const clsCmdLine c = FromArgs({"-c/a b/x.svp", "/in/scans", "-p"});
    EXPECT_EQ(c.Strings(), (Strings{"-c/a b/x.svp", "/in/scans", "-p"}));
    EXPECT_EQ(c.GetString("c", ""), "/a b/x.svp");
    EXPECT_EQ(c.NonOptions(), Strings{"/in/scans"});
    EXPECT_EQ(c.Options(), (Strings{"-c/a b/x.svp", "-p"}));
    EXPECT_FALSE(c.IsEmptyCommandLine());
}

TEST(CmdLineSplit, NothingGivenLeavesOneEmptyArgumentAndNoOption) {
    // A text of blanks alone and an empty list must end in the same state as an empty text.
    // NonOptions then holds one empty string, so code that loops over it meets an empty name
    // unless it asks IsEmptyCommandLine first.
    for (const clsCmdLine& c : {FromText(""), FromText("   "), FromArgs({})}) {
        EXPECT_TRUE(c.IsEmptyCommandLine());
        EXPECT_EQ(c.Strings(), Strings{""});
        EXPECT_EQ(c.NonOptions(), Strings{""});
        EXPECT_TRUE(c.Options().empty());
        for (const char* key : {"p", "c", "ui", ""}) EXPECT_FALSE(c.IsPresent(key)) << key;
    }
}

TEST(CmdLineFind, KeyIsACaseInsensitivePrefixAfterTheDash) {
    struct Case {
        Strings args;
        const char* key;
        int index;
    };
    // Because a key matches as a prefix, asking for "s" also finds -sh, so a caller that tells
    // such options apart must ask for the longer key too. The match starts right after the dash,
    // which is why -uc does not answer to "c".
    const Case cases[] = {
        {{"-p"}, "p", 0},
        {{"-P"}, "p", 0},
        {{"-p"}, "P", 0},
        {{"-pxyz"}, "p", 0},          // any option that begins with the key
        {{"/p"}, "p", -1},            // only "-" starts an option
        {{"\\p"}, "p", -1},
        {{"-"}, "p", -1},
        {{"-p"}, "px", -1},           // the option must be longer than the key
        {{"-s"}, "s", 0},
        {{"-sh"}, "s", 0},
        {{"-SX"}, "sx", 0},
        {{"x", "-cA", "-cB"}, "c", 1},  // the first match wins
        {{"-uc"}, "c", -1},
    };
    for (const Case& c : cases) {
        const clsCmdLine cmd = FromArgs(c.args);
        // The index is the place in the whole list, so "x" at 0 puts -cA at 1. IsPresent and
        // GetBool must agree with Find, and false as the default means that a true can only come
        // from the option being there.
        EXPECT_EQ(cmd.Find(c.key), c.index) << c.args.front() << " key " << c.key;
        EXPECT_EQ(cmd.IsPresent(c.key), c.index >= 0);
        EXPECT_EQ(cmd.GetBool(c.key, false), c.index >= 0);
    }
}

TEST(CmdLineValues, ValueIsTrimmedAndUnquoted) {
    struct Case {
        const char* arg;
        const char* value;
    };
    // Trimming comes before unquoting and is not repeated: the value of -c " /a b "  first loses
    // its outer blanks, then its quotes, and keeps the blanks that were inside them. A bare -c
    // gives an empty value and not the default, since the option is present.
    const Case cases[] = {
        {"-c/a/b.svp", "/a/b.svp"},
        {"-C/a/b.svp", "/a/b.svp"},
        {"-c  /a b/x.svp  ", "/a b/x.svp"},
        {"-c\"/a b/x.svp\"", "/a b/x.svp"},
        {"-c \" /a b \" ", " /a b "},  // blanks inside the quotes stay
        {"-c", ""},
        {"-c\"", "\""},                  // one quote is no pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromArgs({c.arg}).GetString("c", "default"), c.value) << c.arg;
    }
    // The default is returned only when the option is absent.
    EXPECT_EQ(FromArgs({"-p"}).GetString("c", "default"), "default");
    // The same values reach through a command-line text.
    EXPECT_EQ(FromText("-p -c\"/a b/x.svp\"").GetString("c", ""), "/a b/x.svp");
}

TEST(CmdLineValues, RepeatedOptionsKeepEveryValueInOrder) {
    // GetString stops at the first -c, while GetStrings and FindKeys go through the whole list.
    // The value of "-c B" is trimmed here too, and -p in between makes the second index 2.
    const clsCmdLine c = FromArgs({"-cA", "-p", "-c B", "-fx"});
    EXPECT_EQ(c.GetString("c", ""), "A");
    EXPECT_EQ(c.GetStrings("c"), (Strings{"A", "B"}));
    EXPECT_EQ(c.FindKeys("c"), (std::vector<int>{0, 2}));
    EXPECT_TRUE(c.GetStrings("e").empty());
    EXPECT_TRUE(c.FindKeys("e").empty());
}

TEST(CmdLineValues, GetLongReadsNumbersAndFallsBackToTheDefault) {
    struct Case {
        const char* arg;
        std::int32_t value;
    };
    // The whole value must be a number: 12x gives the default, not 12. The largest 32-bit value is
    // still read, and one more falls back to 99 instead of wrapping round to a negative number. An
    // empty value also gives the default, unlike with GetString.
    const Case cases[] = {
        {"-t12", 12},          {"-t 12 ", 12},        {"-t-7", -7},   {"-t\"40\"", 40},
        {"-t2.5", 2},          {"-t3.5", 4},          // halves round to even
        {"-tabc", 99},         {"-t", 99},            {"-t12x", 99},
        {"-t2147483647", 2147483647},                 {"-t2147483648", 99},
    };
    for (const Case& c : cases) EXPECT_EQ(FromArgs({c.arg}).GetLong("t", 99), c.value) << c.arg;
    EXPECT_EQ(FromArgs({"-p"}).GetLong("t", 99), 99);
}

class OptionsFiles : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(OptionsFiles, LinesBecomeArgumentsAndCommentsAddNothing) {
    // Every line that is kept is one argument, so the blank in "-c/Jobs/a b.svp" needs no quotes,
    // while quotes around a whole line are removed. REM is matched as a prefix in either case with
    // no blank required after it, which is why the line starting with "remote" is dropped. The
    // last line has no line break and must still be read.
    const std::string file = dir.Write("opts.txt",
                                       "-p\n"
                                       "-c/Jobs/a b.svp\n"
                                       "\n"
                                       "   \n"
                                       "# comment\n"
                                       "; comment\n"
                                       ": comment\n"
                                       "REM comment\n"
                                       "remote lines are skipped too\n"
                                       "/in/a b.tif\n"
                                       "\"/in/c d.tif\"");
    // The file's arguments take the place of -i between -x and -y, so order is preserved, which
    // matters where the first of several equal options wins.
    const clsCmdLine c = FromArgs({"-x", "-i" + file, "-y"});
    EXPECT_EQ(c.Strings(), (Strings{"-x", "-p", "-c/Jobs/a b.svp", "/in/a b.tif", "/in/c d.tif", "-y"}));
    EXPECT_TRUE(c.IncludeErrors().empty());
    // Same result as the options written on the command line.
    const clsCmdLine direct = FromArgs({"-x", "-p", "-c/Jobs/a b.svp", "/in/a b.tif", "/in/c d.tif", "-y"});
    EXPECT_EQ(c.GetString("c", ""), direct.GetString("c", ""));
    EXPECT_EQ(c.NonOptions(), direct.NonOptions());
}

TEST_F(OptionsFiles, WindowsLineEndsAndByteOrderMarkAreNotPartOfTheLines) {
    // Left in place, the byte order mark would stand before the dash of -p and turn the option
    // into a file name, and a carriage return would end up in the path given with -c.
    const std::string file = dir.Write("opts.txt", "\xEF\xBB\xBF-p\r\n-c/j/a.svp\r\n# x\r\n");
    EXPECT_EQ(FromArgs({"-i" + file}).Strings(), (Strings{"-p", "-c/j/a.svp"}));
}

TEST_F(OptionsFiles, NameMayBeQuotedAndHoldBlanks) {
    const std::string file = dir.Write("my opts.txt", "-p\n");
    EXPECT_EQ(FromText("-i\"" + file + "\" -x").Strings(), (Strings{"-p", "-x"}));
    EXPECT_EQ(FromArgs({"-I " + file}).Strings(), Strings{"-p"});
}

TEST_F(OptionsFiles, FilesNestAndAFileMayBeIncludedTwiceSideBySide) {
    const std::string inner = dir.Write("inner.txt", "-q\n");
    // Only a file that is still being read counts as a loop. The inner file is finished before -b,
    // so its second inclusion adds -q again without an error.
    const std::string outer = dir.Write("outer.txt", "-a\n-i" + inner + "\n-b\n-i" + inner + "\n");
    const clsCmdLine c = FromArgs({"-i" + outer});
    EXPECT_EQ(c.Strings(), (Strings{"-a", "-q", "-b", "-q"}));
    EXPECT_TRUE(c.IncludeErrors().empty());
}

TEST_F(OptionsFiles, FileThatIncludesItselfIsAnErrorNotALoop) {
    // File gives the path before the file exists, which is needed because the file's own text has
    // to name it.
    const std::string self = dir.File("self.txt");
    dir.Write("self.txt", "-a\n-i" + self + "\n-b\n");
    const clsCmdLine direct = FromArgs({"-i" + self});
    // Only the offending -i line is dropped; reading goes on after it, so -b still arrives.
    EXPECT_EQ(direct.Strings(), (Strings{"-a", "-b"}));
    EXPECT_EQ(direct.IncludeErrors(), Strings{"Options file includes itself: " + self});

    const std::string a = dir.File("a.txt");
    const std::string b = dir.File("b.txt");
    dir.Write("a.txt", "-x\n-i" + b + "\n");
    dir.Write("b.txt", "-y\n-i" + a + "\n");
    // a.txt adds -x and opens b.txt, which adds -y and asks for a.txt again while that is still
    // open. The error therefore names a.txt, the file that would be reentered, and not b.txt,
    // which holds the line.
    const clsCmdLine cycle = FromArgs({"-i" + a});
    EXPECT_EQ(cycle.Strings(), (Strings{"-x", "-y"}));
    EXPECT_EQ(cycle.IncludeErrors(), Strings{"Options file includes itself: " + a});
}

TEST_F(OptionsFiles, MissingFileIsReportedAndAddsNothing) {
    const std::string missing = dir.File("nope.txt");
    const clsCmdLine c = FromArgs({"-p", "-i" + missing});
    EXPECT_EQ(c.Strings(), Strings{"-p"});
    EXPECT_EQ(c.IncludeErrors(), Strings{"Options file not found: " + missing});
    // A new parse starts without the old errors.
    clsCmdLine again = c;
    // Parsing replaces the arguments and the errors of the object, so one object can be used
    // again.
    again.Parse(Strings{"-p"}, true);
    EXPECT_TRUE(again.IncludeErrors().empty());
}

// What is no regular file is not read, and nothing waits on it: a FIFO without a writer would
// hold the start for ever, a device give endless lines or none.
TEST_F(OptionsFiles, WhatIsNoRegularFileIsSaidAndAddsNothing) {
    const std::string fifo = dir.File("fifo.opts");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // A folder gets this message as well, not the one for a missing file, although FindFile
    // returns an empty name for a folder.
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null"), dir.path()}) {
        const clsCmdLine c = FromArgs({"-p", "-i" + path});
        EXPECT_EQ(c.Strings(), Strings{"-p"}) << path;
        EXPECT_EQ(c.IncludeErrors(), Strings{"Options file cannot be read: " + path + ": not a regular file"});
    }
}

TEST_F(OptionsFiles, ShortOrUnexpandedIncludeStaysAnOption) {
    const std::string file = dir.Write("o.txt", "-p\n");
    // An -i with a one-letter value is not taken as an include: it stays readable through
    // GetString, and no missing file is reported.
    const clsCmdLine shortOne = FromArgs({"-ia"});
    EXPECT_EQ(shortOne.Strings(), Strings{"-ia"});
    EXPECT_EQ(shortOne.GetString("i", ""), "a");
    EXPECT_TRUE(shortOne.IncludeErrors().empty());

    const clsCmdLine unexpanded = FromArgs({"-i" + file}, false);
    EXPECT_EQ(unexpanded.Strings(), Strings{"-i" + file});
    EXPECT_FALSE(unexpanded.IsPresent("p"));
}

TEST_F(OptionsFiles, RelativeNameIsAlsoLookedUpInTheProgramFolder) {
    // The program folder is shared by concurrent runs of the tests, so the process id keeps their
    // file names apart.
    const std::string name = "sv-shell-test-" + std::to_string(::getpid()) + ".txt";
    const std::string inProgramFolder = AppFolder() + name;
    struct RemoveAtEnd {
        std::string path;
        ~RemoveAtEnd() { std::remove(path.c_str()); }
    } cleanup{inProgramFolder};
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // anything looks for the file.
    std::ofstream(inProgramFolder) << "-p\n";
    // Work from another folder, so the name is not found beside the current one.
    struct WorkIn {
        // This initializer runs before the constructor's body, so it records the folder before the
        // change. The working folder belongs to the whole process and must be put back for later
        // tests; workIn is destroyed before the fixture's temporary folder, so the process has
        // left that folder by then.
        std::filesystem::path previous = std::filesystem::current_path();
        explicit WorkIn(const std::string& folder) { std::filesystem::current_path(folder); }
        ~WorkIn() { std::filesystem::current_path(previous); }
    } workIn{dir.path()};

    // The current folder is now the temporary one, which has no such file, so the result can only
    // come from the program folder.
    EXPECT_EQ(clsCmdLine::FindFile(name), inProgramFolder);
    EXPECT_EQ(FromArgs({"-i" + name}).Strings(), Strings{"-p"});
    EXPECT_EQ(clsCmdLine::FindFile("/" + name), "");  // an absolute name is looked up only as it is

    const std::string here = dir.Write("here.txt", "");
    EXPECT_EQ(clsCmdLine::FindFile(here), here);
    EXPECT_EQ(clsCmdLine::FindFile(dir.path()), "");  // a folder is no file
    EXPECT_EQ(clsCmdLine::FindFile(dir.File("none.txt")), "");
    EXPECT_EQ(clsCmdLine::FindFile(""), "");
}

}  // namespace
}  // namespace sv
