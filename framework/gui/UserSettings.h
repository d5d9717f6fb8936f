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

/** The file never holds more than three short lines; anything longer is not ours. */
constexpr size_t maxFileBytes = 64 * 1024;

/** The per-user settings file: the application-data folder + "/Kestrune/settings.json". */
juce::File settingsFile();

/** Whether the bytes are one JSON object (RFC 8259, UTF-8, an optional byte-order mark). */
bool holdsObject (const void* data, size_t size);

/** The choices the bytes of a settings file stand for: exact, case-sensitive string values only;
    anything missing, malformed or unknown takes its default, and so does every key when the
    bytes are not a JSON object. */
Choices parseBytes (const void* data, size_t size);
Choices parse (const juce::String& text);

/** Reads the file. Only a regular file (also behind symbolic links) of at most maxFileBytes is
    read: a missing file, a folder, a device, a FIFO or an oversized file gives the defaults and
    is left as it is, so that nothing in its place can stall or exhaust the host. */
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
    previous file as it was. A symbolic link is written through: its final target is replaced
    (keeping its permissions) and the link stays. A plain file standing where the folder should
    be is replaced by the folder. Returns false when nothing could be written, and never
    replaces anything but a regular file. */
bool save (const juce::File& file, const juce::String& text);

/** Changes one preference ("knob_mode", "knob_sensitivity" or "gui_size") in the file: the file
    is read again, so what other editors stored in the meantime stays, and written whole. */
bool store (const juce::File& file, const juce::String& key, const juce::String& value);

} // namespace Kestrune::UserSettings
