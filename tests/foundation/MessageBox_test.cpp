// A message box without a window: written to standard error with this system's line ends, and
// answered with its default at once.
#include "foundation/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace sv {
namespace {

TEST(MessageBoxWithoutAWindow, WritesItsLinesToStandardErrorAndGivesTheDefaultAnswer) {
    const MessageBoxHandler previous = SetMessageBoxHandler({});
    MessageBoxRequest request;
    request.title = "Command Line execution error";
    request.text = "/in/a.pdf: Damaged or incomplete PDF file\r\n/in/b.tif: Not an image file";
    request.buttons = MsgButtons::YesNo;
    request.defaultAnswer = MsgAnswer::No;
    testing::internal::CaptureStderr();
    const MsgAnswer answer = ShowMessageBox(request);
    const std::string written = testing::internal::GetCapturedStderr();
    SetMessageBoxHandler(previous);
    EXPECT_EQ(answer, MsgAnswer::No);
    EXPECT_EQ(written,
              "Command Line execution error: /in/a.pdf: Damaged or incomplete PDF file\n/in/b.tif: Not an image "
              "file\n");
}

}  // namespace
}  // namespace sv
