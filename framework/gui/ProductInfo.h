#pragma once

#include <juce_core/juce_core.h>

namespace Kestrune::ProductInfo
{
/** The product's display name, version text and build number, set by the product's build. */
inline juce::String name() { return JucePlugin_Name; }
inline juce::String version() { return JucePlugin_VersionString; }
constexpr int buildNumber = KESTRUNE_BUILD_NUMBER;

/** The maker's web pages, set by the product's build. */
inline juce::String homePage() { return KESTRUNE_HOME_PAGE; }
inline juce::String updatePage() { return KESTRUNE_UPDATE_PAGE; }
inline juce::String manualPrefix() { return KESTRUNE_MANUAL_PREFIX; }

} // namespace Kestrune::ProductInfo
