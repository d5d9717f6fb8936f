// The editor's size is fixed. A wrapper that fills its window offers it the window's area
// through its constrainer (JUCE's Standalone does, maximised); the editor must refuse at once.
// If it took the size and put its own back in resized(), the wrapper would shrink to fit, the
// window manager would grow it again, and the loop would go through the X server without end
// (half a core, measured on a maximised Standalone).
#include "tests/framework/example/ExampleEditorFixture.h"

using Kestrune::Testing::EditorFixture;

TEST_F (EditorFixture, AWrapperOfferingMoreRoomIsRefusedWithoutAResize)
{
    struct Resizes : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component&, bool, bool resized) override { count += resized ? 1 : 0; }
        int count = 0;
    } resizes;
    const auto fixed = editor->getBounds();
    editor->addComponentListener (&resizes);
    for (const auto offered : { juce::Rectangle<int> (0, 0, 1920, 1080), juce::Rectangle<int> (0, 0, 400, 200),
                                fixed.withSizeKeepingCentre (fixed.getWidth() + 1, fixed.getHeight()) })
    {
        editor->setBoundsConstrained (offered);
        EXPECT_EQ (editor->getBounds(), fixed) << offered.toString();
    }
    EXPECT_EQ (resizes.count, 0);
    editor->removeComponentListener (&resizes);
    EXPECT_FALSE (editor->isResizable());
}
