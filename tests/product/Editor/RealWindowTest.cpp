// The editor and the Standalone app in real windows. These need an X display with a window
// manager (scripts/with-display.sh provides one; CI runs the tests through it) and are skipped
// without one.
#include "tests/support/MorvaneEditorFixture.h"

namespace
{
bool haveDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}
} // namespace

using Kestrune::Testing::EditorFixture;

TEST_F (EditorFixture, OpensInARealWindowAtItsSize)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display: run the tests through scripts/with-display.sh";

    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    Kestrune::Testing::pumpMessages();
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (editor->getWidth(), 1158);
    EXPECT_EQ (editor->getHeight(), 266);
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    EXPECT_EQ (peer->getBounds().getWidth(), juce::roundToInt (1158 * scale));
    EXPECT_EQ (peer->getBounds().getHeight(), juce::roundToInt (266 * scale));
    editor->removeFromDesktop();
}

TEST (StandaloneApp, StartsAndKeepsRunning)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display: run the tests through scripts/with-display.sh";

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (MORVANE_STANDALONE_PATH, 0));
    juce::Thread::sleep (3000);
    EXPECT_TRUE (app.isRunning()) << "the app quit or crashed while opening its window";
    app.kill();
}
