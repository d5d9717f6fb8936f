#include "framework/presets/HostPresetCopies.h"

#include <gtest/gtest.h>

using namespace Kestrune;

#if ! JUCE_WINDOWS
// The LV2 bundle goes where LV2 hosts search first among the user's own folders.
TEST (HostPresetCopies, FoldersFollowLv2PathInsideTheHomeFolder)
{
    const juce::File home ("/home/someone");
    const struct
    {
        const char* lv2Path;
        const char* bundleFolder;
    } cases[] = {
        { nullptr, "/home/someone/.lv2" },
        { "", "/home/someone/.lv2" },
        { "/usr/lib/lv2:/home/someone/plugins/lv2:/home/someone/.lv2", "/home/someone/plugins/lv2" },
        { "~/my-lv2:/usr/lib/lv2", "/home/someone/my-lv2" },
        { "/usr/lib/lv2:/usr/local/lib/lv2", "/home/someone/.lv2" }, // none of the user's: the usual one
        { "relative/lv2:/home/someonelse/lv2", "/home/someone/.lv2" },
    };
    for (const auto& c : cases)
    {
        const auto folders = HostPresetCopies::foldersFor ("Kestrune", "Morvane", home, c.lv2Path);
        EXPECT_EQ (folders.lv2Bundle.getFullPathName(), juce::String (c.bundleFolder) + "/Morvane-user-presets.lv2")
            << (c.lv2Path != nullptr ? c.lv2Path : "(unset)");
        EXPECT_EQ (folders.vst3Presets.getFullPathName(), "/home/someone/.vst3/presets/Kestrune/Morvane");
    }
}
#endif
