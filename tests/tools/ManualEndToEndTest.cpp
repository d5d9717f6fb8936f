// The built manual: a PDF with every section the user needs, and the one "Open Manual..." finds
// for a binary running from this build tree.
#include "framework/gui/ManualLocations.h"

#include <gtest/gtest.h>

TEST (Manual, IsBuiltWithEverySectionAndTheMenuFindsIt)
{
    const juce::File built (MORVANE_MANUAL_PDF);
    ASSERT_TRUE (built.existsAsFile()) << built.getFullPathName();
    juce::MemoryBlock head;
    built.loadFileAsData (head);
    ASSERT_GT (head.getSize(), 100000u) << "text, three pictures of the panel and eight plots";
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (head.getData()), 5), "%PDF-");

    juce::ChildProcess pdftotext;
    ASSERT_TRUE (pdftotext.start (juce::StringArray { "pdftotext", "-layout", built.getFullPathName(), "-" }));
    const auto text = pdftotext.readAllProcessOutput();
    for (const char* section :
         { "1. What Morvane is", "2. The panel", "3. The controls", "4. The switches", "5. The signal lamp", "6. Gain staging",
           "7. Quality", "8. The options menu", "9. GUI size", "10. Keyboard and screen readers", "11. Presets",
           "12. Latency and bypass", "13. Formats and where they install", "14. The renderer", "15. Measurements" })
        EXPECT_TRUE (text.contains (section)) << section;
    for (const char* fact :
         { "Killing Spree", "Tiny Monster", "78.00 dB", "32 samples", "/usr/lib/lv2/Morvane.lv2", "morvane-render INPUT OUTPUT",
           "Save User Preset...", "Kestrune/Morvane/Presets", "Auto Level", "BS.1770", "HQ RENDER", "79 samples" })
        EXPECT_TRUE (text.contains (fact)) << fact;

    // This test runs from the build tree, as a plug-in built here does.
    const auto running = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    EXPECT_EQ (Kestrune::firstExisting (Kestrune::manualLocations ("Morvane", running, juce::File (MORVANE_BUILD_TREE))), built);
}
