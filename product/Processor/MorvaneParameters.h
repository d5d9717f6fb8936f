#pragma once

#include "MorvaneParameterIndex.h"

#include <juce_core/juce_core.h>

namespace Kestrune::MorvaneParameters
{
/** Parameter IDs (also their names), by index. */
extern const char* const ids[count];

/** Choices of the three switches. */
const juce::StringArray& onOff();

// Value texts and text parsing of the continuous parameters; v is the parameter's value 0..1.
juce::String preGainText (float v, int maximumLength);
juce::String trimText (float v, int maximumLength);
juce::String hfGainText (float v, int maximumLength);
juce::String preDriveText (float v, int maximumLength);
juce::String hpFreqText (float v, int maximumLength);

float preGainFromText (const juce::String& text);
float trimFromText (const juce::String& text);
float hfGainFromText (const juce::String& text);
float preDriveFromText (const juce::String& text);
float hpFreqFromText (const juce::String& text);

} // namespace Kestrune::MorvaneParameters
