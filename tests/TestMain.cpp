#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Parameter state timers and listeners need JUCE's message manager; no display is used.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
