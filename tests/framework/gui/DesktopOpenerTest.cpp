// Links and files reach the desktop's handler (xdg-open) exactly as given: never read by a shell,
// whatever they hold. A stand-in xdg-open on PATH writes down the argument it got.
#include "framework/gui/DesktopOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
class DesktopOpener : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        const auto handler = folder.getChildFile ("xdg-open");
        ASSERT_TRUE (handler.replaceWithText (
            "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.got.part\" && mv \"$0.got.part\" \"$0.got\"\n", false, false, "\n"));
        ASSERT_TRUE (handler.setExecutePermission (true));
        savedPath = std::getenv ("PATH");
        setenv ("PATH", (folder.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("PATH", savedPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** What the stand-in was handed, once it has run (it runs on its own, after the call returns). */
    juce::String handedOver()
    {
        const auto got = folder.getChildFile ("xdg-open.got");
        for (int tries = 0; tries < 500 && ! got.existsAsFile(); ++tries)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        const auto text = got.loadFileAsString();
        got.deleteFile();
        return text;
    }

    juce::TemporaryFile scratch;
    juce::File folder = scratch.getFile();
    juce::String savedPath;
};

TEST_F (DesktopOpener, HandsTheLinkOverExactlyAsGiven)
{
    const char* const links[] = {
        "https://kestrune.example/morvane/update",
        "/home/user/My Manuals/Morvane_Manual.pdf",
        "file:///tmp/a b\"c'd",
        "x; touch injected; $(touch injected) `touch injected` && echo done",
    };
    for (const char* link : links)
    {
        EXPECT_TRUE (Kestrune::openWithDesktop (link)) << link;
        EXPECT_EQ (handedOver(), juce::String (link));
    }
    EXPECT_FALSE (folder.getChildFile ("injected").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("injected").exists());
}
} // namespace
