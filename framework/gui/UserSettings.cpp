#include "UserSettings.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace Kestrune::UserSettings
{
namespace
{
const char* const knobModes[] = { "linear", "circular" };
const char* const sensitivities[] = { "normal", "medium", "low" };
const char* const sizes[] = { "xs", "s", "m", "l", "xl", "xxl" };
const int pixels[] = { 215, 290, 370 };
const float scales[] = { 0.8f, 0.9f, 1.0f, 1.1f, 1.5f, 2.0f };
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

/** True when nothing is at the path or a regular file is: what a save may replace. */
bool mayReplace (const juce::File& file)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR; // ENOTDIR: a file where the folder should be
    return S_ISREG (info.st_mode);
}

/** The file a path finally names, following symbolic links; null when they loop. */
juce::File finalTarget (juce::File file)
{
    for (int i = 0; i < maxLinkDepth && file.isSymbolicLink(); ++i)
        file = file.getLinkedTarget();
    return file.isSymbolicLink() ? juce::File() : file;
}
} // namespace

juce::File settingsFile()
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Kestrune/settings.json");
}

bool holdsObject (const void* data, size_t size)
{
    return parseJson (data, size).is_object();
}

Choices parseBytes (const void* data, size_t size)
{
    Choices choices;
    const auto json = parseJson (data, size);
    if (! json.is_object())
        return choices;

    if (indexOf (json, "knob_mode", knobModes) == 1)
        choices.knobMode = 2;
    if (const int i = indexOf (json, "knob_sensitivity", sensitivities); i >= 0)
        choices.knobSensitivity = 3 + i;
    if (const int i = indexOf (json, "gui_size", sizes); i >= 0)
        choices.uiSize = 6 + i;
    return choices;
}

Choices parse (const juce::String& text)
{
    return parseBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

Choices load (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return {};

    // Opened without waiting (a FIFO would block until a writer came), then checked for what it
    // is: only then is anything read.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    std::vector<char> bytes;
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size >= 0 && (size_t) info.st_size <= maxFileBytes)
    {
        bytes.resize (maxFileBytes + 1); // one byte more shows a file that grew while read
        size_t filled = 0;
        while (filled < bytes.size())
        {
            const auto got = ::read (fd, bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                filled = 0; // unreadable: the defaults
            if (got <= 0)
                break;
            filled += (size_t) got;
        }
        bytes.resize (filled);
    }
    ::close (fd);
    if (bytes.empty() || bytes.size() > maxFileBytes)
        return {};
    return parseBytes (bytes.data(), bytes.size());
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

    struct stat previous {};
    const bool replacing = ::stat (target.getFullPathName().toRawUTF8(), &previous) == 0;

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile(), 32768);
        if (! out.openedOk())
            return false;
        out.writeText (text, false, false, nullptr);
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (replacing)
        ::chmod (temporary.getFile().getFullPathName().toRawUTF8(), previous.st_mode & 07777);
    return temporary.overwriteTargetFileWithTemporary();
}

bool store (const juce::File& file, const juce::String& key, const juce::String& value)
{
    const auto current = load (file);
    juce::DynamicObject settings;
    settings.setProperty ("knob_mode", knobModeValue (current.knobMode));
    settings.setProperty ("knob_sensitivity", knobSensitivityValue (current.knobSensitivity));
    settings.setProperty ("gui_size", uiSizeValue (current.uiSize));
    settings.setProperty (key, value); // in place: the order stays
    return save (file, format (settings));
}

} // namespace Kestrune::UserSettings
