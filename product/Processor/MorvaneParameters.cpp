#include "MorvaneParameters.h"

#include "../../framework/base_processor/ValueText.h"
#include "../Dsp/MorvaneConstants.h"

namespace Kestrune::MorvaneParameters
{
const char* const ids[count] = { "Power", "High pass", "Phase", "Pre Gain", "Trim", "HF Gain", "Pre Drive", "HP Freq" };

const juce::StringArray& onOff()
{
    static const juce::StringArray choices { "Off", "On" };
    return choices;
}

// Each text shows a linear quantity a * v + b; parsing inverts it (HP Freq excepted, see below).
juce::String preGainText (float v, int) { return formatFixed (60.0 * v + 18.0, 2, 5, " dB"); }
juce::String trimText (float v, int) { return formatFixed (60.0 * v - 30.0, 2, 5, " dB"); }
juce::String hfGainText (float v, int) { return formatFixed (30.0 * v - 15.0, 2, 5, " dB"); }
juce::String preDriveText (float v, int) { return formatFixed (4.0 * v + 1.0, 2, 4, ""); }
juce::String hpFreqText (float v, int) { return formatFixed (hpCornerFrequency (v), 1, 5, " Hz"); }

float preGainFromText (const juce::String& text) { return (float) (((double) leadingNumber (text) - 18.0) / 60.0); }
float trimFromText (const juce::String& text) { return (float) (((double) leadingNumber (text) + 30.0) / 60.0); }
float hfGainFromText (const juce::String& text) { return (float) (((double) leadingNumber (text) + 15.0) / 30.0); }
float preDriveFromText (const juce::String& text) { return (float) (((double) leadingNumber (text) - 1.0) * 0.25); }

// Not the inverse of the value text, which interpolates the corner table: typing 80 gives 0.25.
float hpFreqFromText (const juce::String& text) { return (float) ((double) leadingNumber (text) / 320.0); }

} // namespace Kestrune::MorvaneParameters
