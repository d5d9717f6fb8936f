#pragma once

#include <juce_core/juce_core.h>

namespace Kestrune::UserSettings
{
/** The preference choices as the options menu numbers them. */
struct Choices
{
    int knobMode = 1;        // 1 linear, 2 circular
    int knobSensitivity = 3; // 3 normal, 4 medium, 5 low
    int uiSize = 8;          // 6 xs .. 11 xxl; 8 is 100 %
};

/** The per-user settings file: the application-data folder + "/Kestrune/settings.json". */
juce::File settingsFile();

/** The JSON object a settings text holds, or void when it holds none (not JSON, or another
    kind of value). Read by a strict parser of our own: JUCE 7's reads past the end of some
    damaged texts and overflows on long numbers. */
juce::var readObject (const juce::String& text);

/** The choices a settings text stands for: exact, case-sensitive string values only; anything
    missing, malformed or unknown takes its default. */
Choices parse (const juce::String& text);

/** The choices the bytes of a settings file stand for; text that is not valid UTF-8 gives the
    defaults. */
Choices parseBytes (const void* data, size_t size);

/** Reads the file; a missing file, a folder or an unreadable file gives the defaults. */
Choices load (const juce::File& file);

/** The stored value of each choice ("linear", "low", "xxl", ...). */
juce::String knobModeValue (int choice);
juce::String knobSensitivityValue (int choice);
juce::String uiSizeValue (int choice);

/** Pixels of drag for a control's full range, and the interface scale, of each choice. */
int dragPixels (int sensitivityChoice);
float interfaceScale (int sizeChoice);

/** The file's text: a two-space indented JSON object with the properties in their order, CR LF
    between lines and none after the closing brace. */
juce::String format (juce::DynamicObject& settings);

/** Writes the text to the file through a temporary file beside it, so a failed write leaves the
    previous file as it was. A plain file standing where the folder should be is replaced by the
    folder. Returns false when nothing could be written. */
bool save (const juce::File& file, const juce::String& text);

} // namespace Kestrune::UserSettings
