// The per-user settings file as anyone may have left it: the loader must never crash, always
// give valid choices, give the defaults for anything that is not a JSON object, and write files
// that read back to the same choices.
#include "framework/gui/UserSettings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace Kestrune::UserSettings;
    const auto choices = parseBytes (data, size);

    if (choices.knobMode < 1 || choices.knobMode > 2 || choices.knobSensitivity < 3 || choices.knobSensitivity > 5
        || choices.uiSize < 6 || choices.uiSize > 11)
        std::abort();

    const Choices defaults;
    if (! holdsObject (data, size)
        && (choices.knobMode != defaults.knobMode || choices.knobSensitivity != defaults.knobSensitivity || choices.uiSize != defaults.uiSize))
        std::abort(); // a rejected file must leave every preference at its default

    juce::DynamicObject written;
    written.setProperty ("knob_mode", knobModeValue (choices.knobMode));
    written.setProperty ("knob_sensitivity", knobSensitivityValue (choices.knobSensitivity));
    written.setProperty ("gui_size", uiSizeValue (choices.uiSize));
    const auto again = parse (format (written));
    if (again.knobMode != choices.knobMode || again.knobSensitivity != choices.knobSensitivity || again.uiSize != choices.uiSize)
        std::abort();
    return 0;
}
