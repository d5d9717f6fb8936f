#include "framework/preferences/SettingsFile.h"

#include "framework/files/AtomicFile.h"
#include "framework/files/UserFolders.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Kestrune::SettingsFile
{
namespace
{
// The keys, and the stored values in the order of each preference's enumeration.
const char* const knobModeKey = "knob_mode";
const char* const knobSensitivityKey = "knob_sensitivity";
const char* const interfaceSizeKey = "gui_size";
const char* const knobModes[] = { "linear", "circular" };
const char* const sensitivities[] = { "normal", "medium", "low" };
const char* const sizes[] = { "xs", "s", "m", "l", "xl", "xxl" };
constexpr int maxLinkDepth = 32; // as the system's own limit on links in a path

/** The JSON the bytes hold, or a discarded value when they hold none. Never throws. */
nlohmann::json parseJson (const void* data, size_t size)
{
    // No JSON text holds a zero byte, and nlohmann-json would take one as the end of the text.
    if (data == nullptr || std::memchr (data, 0, size) != nullptr)
        return nlohmann::json (nlohmann::json::value_t::discarded);
    const auto* text = static_cast<const char*> (data);
    return nlohmann::json::parse (text, text + size, nullptr, false);
}

/** The index of an exact string match, or -1; values that are not strings never match. */
template <size_t N>
int indexOf (const nlohmann::json& object, const char* key, const char* const (&table)[N])
{
    const auto found = object.find (key);
    if (found == object.end() || ! found->is_string())
        return -1;
    const auto& value = found->get_ref<const std::string&>();
    for (size_t i = 0; i < N; ++i)
        if (value == table[i])
            return (int) i;
    return -1;
}

/** The file a path finally names, following symbolic links; null when they loop. */
juce::File finalTarget (juce::File file)
{
    for (int i = 0; i < maxLinkDepth && file.isSymbolicLink(); ++i)
        file = file.getLinkedTarget();
    return file.isSymbolicLink() ? juce::File() : file;
}
} // namespace

juce::File location (const juce::File& home, const char* xdgConfigHome)
{
    // A relative or empty value is not valid: the rules say to ignore it.
    const juce::String configHome (juce::CharPointer_UTF8 (xdgConfigHome != nullptr ? xdgConfigHome : ""));
    const auto folder = configHome.startsWithChar ('/') ? juce::File (configHome) : home.getChildFile (".config");
    return folder.getChildFile ("Kestrune").getChildFile ("settings.json");
}

juce::File readLocation (const juce::File& home, const char* xdgConfigHome)
{
    const auto current = location (home, xdgConfigHome);
    const auto earlier = location (home, nullptr);
    return ! current.exists() && earlier.existsAsFile() ? earlier : current;
}

#if JUCE_WINDOWS
// Windows keeps a user's settings in the application data folder (%APPDATA%).
juce::File location()
{
    return applicationDataFolder().getChildFile ("Kestrune").getChildFile ("settings.json");
}

juce::File readLocation()
{
    return location();
}
#else
juce::File location()
{
    return location (juce::File::getSpecialLocation (juce::File::userHomeDirectory), std::getenv ("XDG_CONFIG_HOME"));
}

juce::File readLocation()
{
    return readLocation (juce::File::getSpecialLocation (juce::File::userHomeDirectory), std::getenv ("XDG_CONFIG_HOME"));
}
#endif

bool holdsObject (const void* data, size_t size)
{
    return parseJson (data, size).is_object();
}

Preferences parseBytes (const void* data, size_t size, const Preferences& fallback)
{
    Preferences preferences = fallback;
    const auto json = parseJson (data, size);
    if (! json.is_object())
        return preferences;

    if (const int i = indexOf (json, knobModeKey, knobModes); i >= 0)
        preferences.knobMode = (Preferences::KnobMode) i;
    if (const int i = indexOf (json, knobSensitivityKey, sensitivities); i >= 0)
        preferences.knobSensitivity = (Preferences::KnobSensitivity) i;
    if (const int i = indexOf (json, interfaceSizeKey, sizes); i >= 0)
        preferences.interfaceSize = (Preferences::InterfaceSize) i;
    return preferences;
}

Preferences parse (const juce::String& text)
{
    return parseBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

Preferences load (const juce::File& file, const Preferences& fallback)
{
    if (file.getFullPathName().isEmpty())
        return fallback;

    const auto bytes = readRegularFile (file, maxFileBytes);
    if (! bytes || bytes->empty())
        return fallback;
    return parseBytes (bytes->data(), bytes->size(), fallback);
}

juce::String format (const Preferences& preferences)
{
    const auto line = [] (const char* key, const char* value) { return juce::String ("  \"") + key + "\": \"" + value + "\""; };
    return juce::StringArray { "{", line (knobModeKey, knobModes[(int) preferences.knobMode]) + ",",
                               line (knobSensitivityKey, sensitivities[(int) preferences.knobSensitivity]) + ",",
                               line (interfaceSizeKey, sizes[(int) preferences.interfaceSize]), "}" }
        .joinIntoString ("\r\n");
}

bool save (const juce::File& file, const juce::String& text)
{
    const auto target = finalTarget (file);
    if (target == juce::File() || ! mayReplace (target))
        return false; // a link loop, or a folder, FIFO or device in the file's place

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        if (folder.existsAsFile())
            folder.deleteFile();
        if (! folder.createDirectory())
            return false;
    }

    return replaceFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8()).wasOk();
}

bool store (const juce::File& file, const Preferences& mine, Preferences::Key which)
{
    auto stored = load (file, mine);
    switch (which)
    {
        case Preferences::Key::knobMode: stored.knobMode = mine.knobMode; break;
        case Preferences::Key::knobSensitivity: stored.knobSensitivity = mine.knobSensitivity; break;
        case Preferences::Key::interfaceSize: stored.interfaceSize = mine.interfaceSize; break;
    }
    return save (file, format (stored));
}

} // namespace Kestrune::SettingsFile
