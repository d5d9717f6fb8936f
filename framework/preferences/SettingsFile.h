#pragma once

#include "framework/preferences/Preferences.h"

#include <juce_core/juce_core.h>

namespace Kestrune::SettingsFile
{
/** The file never holds more than three short lines; anything longer is not ours. */
constexpr size_t maxFileBytes = 64 * 1024;

/** Where the preferences are kept: "Kestrune/settings.json" in $XDG_CONFIG_HOME when that holds
    an absolute path, otherwise in ~/.config, as the XDG base directory rules say; on Windows in
    %APPDATA%. */
juce::File location();

/** The file to read the preferences from: location(), or the file at the place earlier versions
    used (~/.config) while none exists at the new one. Saving always goes to location(). */
juce::File readLocation();

/** The same for a given home and XDG_CONFIG_HOME value (null or empty: not set). */
juce::File location (const juce::File& home, const char* xdgConfigHome);
juce::File readLocation (const juce::File& home, const char* xdgConfigHome);

/** Whether the bytes are one JSON object (RFC 8259, UTF-8, an optional byte-order mark). */
bool holdsObject (const void* data, size_t size);

/** The preferences the bytes of a settings file stand for: exact, case-sensitive string values
    only ("knob_mode": "linear" or "circular"; "knob_sensitivity": "normal", "medium" or "low";
    "gui_size": "xs" .. "xxl"); anything missing, malformed or unknown takes its value from
    `fallback` (the defaults unless given), and so does every key when the bytes are not a JSON
    object. */
Preferences parseBytes (const void* data, size_t size, const Preferences& fallback = {});
Preferences parse (const juce::String& text);

/** Reads the file. Only a regular file (also behind symbolic links) of at most maxFileBytes is
    read: a missing file, a folder, a device, a FIFO or an oversized file gives the defaults and
    is left as it is, so that nothing in its place can stall or exhaust the host. */
Preferences load (const juce::File& file, const Preferences& fallback = {});

/** The file's text: a two-space indented JSON object with "knob_mode", "knob_sensitivity" and
    "gui_size" in that order, CR LF between lines and none after the closing brace. */
juce::String format (const Preferences& preferences);

/** Writes the text to the file through a temporary file beside it, so a failed write leaves the
    previous file as it was. A symbolic link is written through: its final target is replaced
    (keeping its permissions) and the link stays. A plain file standing where the folder should
    be is replaced by the folder. Returns false when nothing could be written, and never
    replaces anything but a regular file. */
bool save (const juce::File& file, const juce::String& text);

/** Stores one of `mine` in the file: the file is read again, so that what other editors stored
    in the meantime stays, and written whole. A key the file does not hold readably (a damaged
    or missing file) is written as `mine` has it, never as the default. */
bool store (const juce::File& file, const Preferences& mine, Preferences::Key which);

} // namespace Kestrune::SettingsFile
