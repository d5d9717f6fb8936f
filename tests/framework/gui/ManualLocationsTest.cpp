// Where "Open Manual..." looks: beside the install the binary runs from, in the build tree it
// runs from, in the system's documentation folders, in the maker's folder.
#include "framework/gui/ManualLocations.h"

#include <gtest/gtest.h>

using namespace Kestrune;

#if ! JUCE_WINDOWS // the folders of a Linux installation
// Each case pairs a binary's path with what must lead the list, e.g. /opt/k/lib/lv2/... gives
// /opt/k/share/doc/morvane first, while a binary under the home folder's .vst3 adds no entry of
// its own.
TEST (ManualLocations, InstalledPrefixFirstThenBuildTreeThenSystem)
{
    const juce::File build ("/home/u/src/build");
    const struct
    {
        const char* binary;
        const char* first; // empty: no prefix of its own
        bool buildCopy;
    } cases[] = {
        { "/usr/lib/vst3/Morvane.vst3/Contents/x86_64-linux/Morvane.so", "/usr/share/doc/morvane/Morvane_Manual.pdf", false },
        { "/opt/k/lib/lv2/Morvane.lv2/Morvane.so", "/opt/k/share/doc/morvane/Morvane_Manual.pdf", false },
        { "/usr/local/lib/clap/Morvane.clap", "/usr/local/share/doc/morvane/Morvane_Manual.pdf", false },
        { "/usr/bin/morvane", "/usr/share/doc/morvane/Morvane_Manual.pdf", false },
        { "/home/u/.vst3/Morvane.vst3/Contents/x86_64-linux/Morvane.so", "", false },
        { "/home/u/src/build/Morvane_artefacts/Release/LV2/Morvane.lv2/Morvane.so", "", true },
    };
    for (const auto& c : cases)
    {
        const auto locations = manualLocations ("Morvane", juce::File (c.binary), build);
        ASSERT_GE (locations.size(), 3) << c.binary;
        // Tracks the position being checked, so a prefix entry, when present, must come before the
        // build-tree copy.
        int next = 0;
        if (juce::String (c.first).isNotEmpty())
        {
            EXPECT_EQ (locations[next++].getFullPathName(), c.first) << c.binary;
        }
        if (c.buildCopy)
        {
            EXPECT_EQ (locations[next++].getFullPathName(), "/home/u/src/build/docs/Morvane_Manual.pdf") << c.binary;
        }
        // Both system documentation folders appear for every binary, even when one is also the
        // prefix entry.
        EXPECT_TRUE (locations.contains (juce::File ("/usr/share/doc/morvane/Morvane_Manual.pdf"))) << c.binary;
        EXPECT_TRUE (locations.contains (juce::File ("/usr/local/share/doc/morvane/Morvane_Manual.pdf"))) << c.binary;
        // The last entry is named Morvane.pdf, not Morvane_Manual.pdf like the others.
        EXPECT_EQ (locations.getLast().getFileName(), "Morvane.pdf") << "the maker's folder comes last";
        // The build copy appears only for a binary inside the given build tree, such as the LV2
        // artefact.
        EXPECT_EQ (locations.contains (juce::File ("/home/u/src/build/docs/Morvane_Manual.pdf")), c.buildCopy) << c.binary;
    }
}
#endif

TEST (ManualLocations, FirstExistingSkipsWhatIsMissingOrAFolder)
{
    juce::TemporaryFile pdf (".pdf");
    ASSERT_TRUE (pdf.getFile().replaceWithText ("%PDF"));
    const auto folder = pdf.getFile().getParentDirectory();
    // Order decides: the missing file and the folder are both skipped, so the third entry wins.
    EXPECT_EQ (firstExisting ({ folder.getChildFile ("none.pdf"), folder, pdf.getFile() }), pdf.getFile());
    // When nothing exists the result is a default-constructed File.
    EXPECT_EQ (firstExisting ({ folder.getChildFile ("none.pdf") }), juce::File());
}
