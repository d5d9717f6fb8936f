#pragma once

namespace Kestrune
{
class BaseProcessor;

/** Who the plug-in is, how to make one and what it can take: everything the framework shows or
    tells hosts about the product. The framework learns it here and nowhere else; the product
    defines `productInfo()` once. */
struct ProductInfo
{
    /** Makes a complete instance; the caller owns it. Every format, tool and test starts here. */
    BaseProcessor* (*createProcessor)();
    int maxChannels;      // in and out alike, from 1 up to this many
    double maxSampleRate; // hosts may prepare at any positive rate up to this one
    /** How many parameters, from the first, the first release had. Their LV2 control ports come
        before the bypass and latency ports and those of later ones after, so that no port a saved
        session names ever moves; and a restored state that does not name a later one was saved
        before it existed, so that it goes to its default. */
    int firstReleaseParameters;

    const char* name;        // "Morvane"
    const char* description; // one line, for hosts' plug-in lists
    const char* manufacturer;
    const char* manufacturerWebsite;
    const char* version; // "3.0.0"
    int versionCode;     // 0x030000
    int buildNumber;
    const char* bundleId; // reverse domain, also the CLAP id
    const char* lv2Uri;
    const char* maintainerEmail; // in the LV2 description
    const char* licenseUri;      // of the whole plug-in, JUCE's GPL included
    const char* homePage;        // the banner button
    const char* updatePage;      // "Check for Updates"
    const char* manualPrefix;    // web folder of the manuals; the name and _Manual.pdf follow
    const char* buildTree;       // the build folder this binary came from, for its manual
    /** How many parameters come before LV2's free-wheeling port (the host's offline render
        switch), which the plug-in gained with them; 0: after every parameter. Later parameters'
        ports follow it, so that it never moves either. */
    int parametersBeforeFreeWheeling = 0;
    /** The VST3 component's class id, 32 hexadecimal digits, as VST3 preset files name it; null
        when the product has no VST3. */
    const char* vst3ComponentId = nullptr;
};

const ProductInfo& productInfo();

} // namespace Kestrune
