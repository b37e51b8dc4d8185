// The authoring tools' command lines: --help succeeds on standard output,
// a mistake in the command line exits 2.

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

// Every case runs one tool with its arguments and checks both the exit status and a piece of what
// the tool printed. Asking for help exits with 0, and a missing, unknown or incomplete command
// exits with 2.
TEST(ToolCommandLines, HelpSucceedsAndUsageErrorsExitTwo) {
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        int status;
        const char* says;  // part of the output
    };
    // One command line can be listed more than once to check several pieces of its text, as
    // mgdconv's --help is here.
    const Case cases[] = {
        {PKARC_PATH, {"--help"}, 0, "usage: pkarc create"},
        {PKARC_PATH, {"-h"}, 0, "pkarc list ARCHIVE"},
        {PKARC_PATH, {}, 2, "usage: pkarc"},
        {PKARC_PATH, {"frobnicate"}, 2, "usage: pkarc"},
        {PKARC_PATH, {"list"}, 2, "usage: pkarc"},
        {MGDCONV_PATH, {"--help"}, 0, "--cells CELLS"},
        {MGDCONV_PATH, {"--help"}, 0, "X,Y,W,H,A,B"},
        {MGDCONV_PATH, {}, 2, "mgdconv: give one input and one output file"},
        {MGDCONV_PATH, {"--to", "gif", "a", "b"}, 2, "mgdconv: --to takes mgd or png"},
        {MGDCONV_PATH, {"--bogus", "a", "b"}, 2, "mgdconv: unknown option --bogus"},
        {MGDCONV_PATH, {"--encoding"}, 2, "mgdconv: --encoding needs a value"},
    };
    pktest::TempDir dir;
    for (const Case& c : cases) {
        std::string out;
        // The output is captured into out, and a log path in the temporary folder is passed as
        // well. The expected text must appear whether the tool succeeded or failed.
        EXPECT_EQ(pktest::RunTool(c.tool, c.args, &out, dir.File("out.txt")), c.status) << c.tool << " " << c.says;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
}

}  // namespace
