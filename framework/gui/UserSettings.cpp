#include "UserSettings.h"

#include "StrictJson.h"

#include <limits>

namespace Kestrune::UserSettings
{
namespace
{
const char* const knobModes[] = { "linear", "circular" };
const char* const sensitivities[] = { "normal", "medium", "low" };
const char* const sizes[] = { "xs", "s", "m", "l", "xl", "xxl" };
const int pixels[] = { 215, 290, 370 };
const float scales[] = { 0.8f, 0.9f, 1.0f, 1.1f, 1.5f, 2.0f };

/** The index of an exact string match, or -1; values that are not strings never match. */
template <size_t N>
int indexOf (const juce::var& value, const char* const (&table)[N])
{
    if (! value.isString())
        return -1;
    for (size_t i = 0; i < N; ++i)
        if (value.toString() == table[i])
            return (int) i;
    return -1;
}
} // namespace

juce::File settingsFile()
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Kestrune/settings.json");
}

juce::var readObject (const juce::String& text)
{
    const auto parsed = parseStrictJson (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}

Choices parse (const juce::String& text)
{
    Choices choices;
    const auto parsed = readObject (text);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return choices;

    if (indexOf (object->getProperty ("knob_mode"), knobModes) == 1)
        choices.knobMode = 2;
    if (const int i = indexOf (object->getProperty ("knob_sensitivity"), sensitivities); i >= 0)
        choices.knobSensitivity = 3 + i;
    if (const int i = indexOf (object->getProperty ("gui_size"), sizes); i >= 0)
        choices.uiSize = 6 + i;
    return choices;
}

Choices parseBytes (const void* data, size_t size)
{
    // JUCE's text handling reads past the end of broken UTF-8; such a file is simply not JSON.
    const auto* text = static_cast<const char*> (data);
    if (text == nullptr || size > (size_t) std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return {};
    return parse (juce::String::fromUTF8 (text, (int) size));
}

Choices load (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return {};
    return parseBytes (bytes.getData(), bytes.getSize());
}

juce::String knobModeValue (int choice) { return knobModes[juce::jlimit (1, 2, choice) - 1]; }
juce::String knobSensitivityValue (int choice) { return sensitivities[juce::jlimit (3, 5, choice) - 3]; }
juce::String uiSizeValue (int choice) { return sizes[juce::jlimit (6, 11, choice) - 6]; }
int dragPixels (int sensitivityChoice) { return pixels[juce::jlimit (3, 5, sensitivityChoice) - 3]; }
float interfaceScale (int sizeChoice) { return scales[juce::jlimit (6, 11, sizeChoice) - 6]; }

juce::String format (juce::DynamicObject& settings)
{
    juce::StringArray lines { "{" };
    const auto& properties = settings.getProperties();
    for (int i = 0; i < properties.size(); ++i)
        lines.add ("  " + juce::JSON::toString (properties.getName (i).toString()) + ": " + juce::JSON::toString (properties.getValueAt (i))
                   + (i + 1 < properties.size() ? "," : ""));
    lines.add ("}");
    return lines.joinIntoString ("\r\n");
}

bool save (const juce::File& file, const juce::String& text)
{
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
    {
        if (folder.existsAsFile())
            folder.deleteFile();
        if (! folder.createDirectory())
            return false;
    }

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile(), 32768);
        if (! out.openedOk())
            return false;
        out.writeText (text, false, false, nullptr);
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace Kestrune::UserSettings
