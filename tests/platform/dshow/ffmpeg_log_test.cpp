// FFmpeg's own lines, once the stand-in uses its libraries, go to the debugger output and never
// to the terminal.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <string>

#include "fixtures/stderr_capture.h"
#include "platform/dshow/media_file.h"
#include "platform/testing.h"

TEST(FfmpegLog, LinesGoToTheDebuggerOutputNotTheTerminal) {
    EXPECT_EQ(MediaFile::Open("/nonexistent/movie.avi"), nullptr);
    StderrCapture terminal;
    PlatformTestCaptureDebugOutput(true);
    av_log(nullptr, AV_LOG_FATAL, "a fatal line %d\n", 7);
    av_log(nullptr, AV_LOG_WARNING, "a warning below the level\n");
    const std::string debug = PlatformTestTakeDebugOutput();
    PlatformTestCaptureDebugOutput(false);
    EXPECT_EQ(terminal.Take(), "");
    EXPECT_EQ(debug, "a fatal line 7\n");
}
