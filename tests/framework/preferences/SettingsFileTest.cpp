// The settings file as users, dotfile managers and damaged disks leave it: what is read, what is
// left alone and what a save writes.
#include "framework/preferences/SettingsFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Kestrune;
using namespace Kestrune::SettingsFile;

namespace
{
constexpr auto xl = Preferences::InterfaceSize::xl;
const juce::String xlFile =
    "{\r\n  \"knob_mode\": \"linear\",\r\n  \"knob_sensitivity\": \"normal\",\r\n  \"gui_size\": \"xl\"\r\n}";

/** All the bytes of a literal, zero bytes included. */
template <size_t N>
std::string bytes (const char (&text)[N])
{
    return std::string (text, N - 1);
}

Preferences fromBytes (const std::string& bytes)
{
    return parseBytes (bytes.data(), bytes.size());
}

Preferences withSize (Preferences::InterfaceSize size)
{
    Preferences p;
    p.interfaceSize = size;
    return p;
}

/** A folder of its own for each test, removed afterwards. */
struct SettingsFolder : ::testing::Test
{
    juce::TemporaryFile name;
    juce::File folder = name.getFile();
    juce::File file = folder.getChildFile ("settings.json");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    mode_t modeOf (const juce::File& f)
    {
        struct stat info
        {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode : 0;
    }
};
} // namespace

TEST (SettingsFileText, ConformingJsonIsReadAndNothingElse)
{
    // Each text either is one JSON object, giving "xl", or is not, giving the defaults.
    const struct
    {
        std::string text;
        bool object;
    } cases[] = {
        { "{\"gui_size\": \"xl\"}", true },
        { "\xef\xbb\xbf{\"gui_size\": \"xl\"}", true },                   // a byte-order mark
        { "{\"gui_size\": \"xl\", \"face\": \"\\ud83d\\ude00\"}", true }, // an escaped surrogate pair
        { "{\"gui_size\": \"xl\", \"n\": -12.5e3, \"big\": 123456789012345678901234567890, \"a\": [true, false, null, {}]}",
          true },
        { " {\"gui_size\": \"x\\u006c\"} ", true },
        { "{\"gui_size\": \"s\", \"gui_size\": \"xl\"}", true },      // the last of a repeated key
        { "{\"gui_size\": \"xl\", \"n\": 01}", false },               // a leading zero
        { "{\"gui_size\": \"xl\", \"k\": \"\xc0\xaf\"}", false },     // overlong UTF-8
        { "{\"gui_size\": \"xl\", \"k\": \"\xed\xa0\x80\"}", false }, // an encoded surrogate
        { bytes ("{\"gui_size\": \"xl\"}\0"), false },                // a NUL after the object
        { bytes ("{\"gui_size\": \"xl\", \"k\": \"a\0b\"}"), false },
        { "{\"gui_size\": \"xl\", \"k\": \"\\ud800\"}", false }, // a lone surrogate
        { "{\"gui_size\": \"xl\",}", false },
        { "{\"gui_size\": \"xl\"} trailing", false },
        { "{'gui_size': 'xl'}", false },
        { "{\"gui_size\": \"xl\" \xff\xff }", false },
        { "", false },
        { "[\"xl\"]", false },
        { "\"xl\"", false },
        { "{", false },
        { "[-", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (holdsObject (c.text.data(), c.text.size()), c.object) << c.text;
        EXPECT_EQ (fromBytes (c.text).interfaceSize, c.object ? xl : Preferences::InterfaceSize::m) << c.text;
    }

    // Nesting as deep as the size limit allows is read without trouble.
    const auto depth = maxFileBytes / 2 - 16;
    const auto deep = "{\"gui_size\": \"xl\", \"a\": " + std::string (depth, '[') + std::string (depth, ']') + "}";
    EXPECT_EQ (fromBytes (deep).interfaceSize, xl);
}

TEST_F (SettingsFolder, OnlyASmallRegularFileIsRead)
{
    ASSERT_TRUE (file.replaceWithText (xlFile));
    EXPECT_EQ (load (file).interfaceSize, xl);

    // Through a symbolic link (a dotfiles repository) too.
    const auto link = folder.getChildFile ("link.json");
    ASSERT_TRUE (file.createSymbolicLink (link, true));
    EXPECT_EQ (load (link).interfaceSize, xl);

    // Oversized: the defaults, and the file is left as it is.
    const auto big = folder.getChildFile ("big.json");
    const auto padded = "{\"gui_size\": \"xl\", \"pad\": \"" + juce::String::repeatedString ("x", (int) maxFileBytes) + "\"}";
    ASSERT_TRUE (big.replaceWithText (padded));
    EXPECT_EQ (load (big).interfaceSize, Preferences::InterfaceSize::m);
    EXPECT_EQ (big.getSize(), (juce::int64) padded.length());

    // A FIFO or a device in its place would stall the host's message thread: the defaults at once.
    const auto fifo = folder.getChildFile ("fifo.json");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (load (fifo).interfaceSize, Preferences::InterfaceSize::m);
    const auto zeroes = folder.getChildFile ("zero.json");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zeroes, true));
    EXPECT_EQ (load (zeroes).interfaceSize, Preferences::InterfaceSize::m);
    EXPECT_EQ (load (folder).interfaceSize, Preferences::InterfaceSize::m);
    EXPECT_EQ (load (folder.getChildFile ("missing.json")).interfaceSize, Preferences::InterfaceSize::m);
}

TEST_F (SettingsFolder, SavingWritesThroughLinksKeepsTheModeAndReplacesNoDevice)
{
    // A dotfiles repository keeps the real file elsewhere; the link stays, the target changes.
    const auto repository = folder.getChildFile ("dotfiles");
    ASSERT_TRUE (repository.createDirectory());
    const auto real = repository.getChildFile ("settings.json");
    ASSERT_TRUE (real.replaceWithText ("{}"));
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (real.createSymbolicLink (file, true));

    ASSERT_TRUE (store (file, withSize (xl), Preferences::Key::interfaceSize));
    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), xlFile);
    EXPECT_EQ (modeOf (real) & 0777, 0600u);
    EXPECT_EQ (repository.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (repository.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary file left";

    // A FIFO in the file's place is never replaced.
    const auto fifo = folder.getChildFile ("fifo.json");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (store (fifo, withSize (xl), Preferences::Key::interfaceSize));
    EXPECT_TRUE (S_ISFIFO (modeOf (fifo)));

    // Nor is a link loop followed for ever.
    const auto a = folder.getChildFile ("a.json"), b = folder.getChildFile ("b.json");
    ASSERT_TRUE (a.createSymbolicLink (b, true));
    ASSERT_TRUE (b.createSymbolicLink (a, true));
    EXPECT_FALSE (store (a, withSize (xl), Preferences::Key::interfaceSize));
}

TEST_F (SettingsFolder, StoringChangesOnlyTheChosenKey)
{
    Preferences lowSensitivity;
    lowSensitivity.knobSensitivity = Preferences::KnobSensitivity::low;
    lowSensitivity.interfaceSize = xl; // not the key stored: the file's own stays
    ASSERT_TRUE (file.replaceWithText ("{\"knob_mode\": \"circular\", \"gui_size\": \"s\", \"other\": 1}"));
    ASSERT_TRUE (store (file, lowSensitivity, Preferences::Key::knobSensitivity));
    EXPECT_EQ (file.loadFileAsString(),
               "{\r\n  \"knob_mode\": \"circular\",\r\n  \"knob_sensitivity\": \"low\",\r\n  \"gui_size\": \"s\"\r\n}");

    ASSERT_TRUE (file.replaceWithText ("not json"));
    ASSERT_TRUE (store (file, withSize (xl), Preferences::Key::interfaceSize));
    EXPECT_EQ (file.loadFileAsString(), xlFile);
}

TEST_F (SettingsFolder, KeysAFileCannotTellKeepWhatTheEditorHolds)
{
    // The editor shows Circular at XS; the file is damaged, or holds only some keys. Choosing
    // Low sensitivity must not turn the other preferences into the defaults.
    Preferences editor;
    editor.knobMode = Preferences::KnobMode::circular;
    editor.interfaceSize = Preferences::InterfaceSize::xs;
    editor.knobSensitivity = Preferences::KnobSensitivity::low;
    const struct
    {
        const char* file;
        Preferences::InterfaceSize size;
    } cases[] = {
        { "garbage", Preferences::InterfaceSize::xs },
        { "", Preferences::InterfaceSize::xs },
        { "{\"gui_size\": \"xl\"}", Preferences::InterfaceSize::xl }, // another editor's choice stays
        { "{\"knob_mode\": 3, \"gui_size\": \"huge\"}", Preferences::InterfaceSize::xs },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.file));
        ASSERT_TRUE (store (file, editor, Preferences::Key::knobSensitivity)) << c.file;
        const auto stored = load (file);
        EXPECT_EQ (stored.knobMode, Preferences::KnobMode::circular) << c.file;
        EXPECT_EQ (stored.knobSensitivity, Preferences::KnobSensitivity::low) << c.file;
        EXPECT_EQ (stored.interfaceSize, c.size) << c.file;
    }
}

TEST (SettingsFileText, EveryCombinationWritesTheExactTextAndReadsBack)
{
    for (int mode = 0; mode < 2; ++mode)
        for (int sensitivity = 0; sensitivity < 3; ++sensitivity)
            for (int size = 0; size < 6; ++size)
            {
                Preferences p;
                p.knobMode = (Preferences::KnobMode) mode;
                p.knobSensitivity = (Preferences::KnobSensitivity) sensitivity;
                p.interfaceSize = (Preferences::InterfaceSize) size;
                const auto text = format (p);
                EXPECT_EQ (parse (text), p) << text;
                EXPECT_TRUE (text.startsWith ("{\r\n  \"knob_mode\": \"")) << text;
                EXPECT_TRUE (text.endsWith ("\"\r\n}")) << text;
                EXPECT_EQ (text.length(), text.trim().length());
            }
    EXPECT_EQ (format ({}),
               "{\r\n  \"knob_mode\": \"linear\",\r\n  \"knob_sensitivity\": \"normal\",\r\n  \"gui_size\": \"m\"\r\n}");
}

// Where the file is: XDG_CONFIG_HOME when it holds an absolute path, ~/.config otherwise; a
// file at the old place is read while none exists at the new one, and saving goes to the new.
TEST_F (SettingsFolder, FollowsXdgConfigHomeAndStillReadsTheOldPlace)
{
    const auto home = folder.getChildFile ("home");
    const auto custom = folder.getChildFile ("custom-config");
    const auto atHome = home.getChildFile (".config/Kestrune/settings.json");
    const auto atCustom = custom.getChildFile ("Kestrune/settings.json");
    const auto customPath = custom.getFullPathName();

    const struct
    {
        const char* xdg;
        juce::File expected;
    } cases[] = {
        { nullptr, atHome },
        { "", atHome },
        { "relative/config", atHome },
        { customPath.toRawUTF8(), atCustom },
    };
    for (const auto& c : cases)
        EXPECT_EQ (location (home, c.xdg), c.expected) << (c.xdg != nullptr ? c.xdg : "(not set)");

    // Only the old place holds a file: it is read, and a store writes the new one with its keys.
    ASSERT_TRUE (atHome.getParentDirectory().createDirectory());
    ASSERT_TRUE (atHome.replaceWithText (xlFile));
    EXPECT_EQ (readLocation (home, customPath.toRawUTF8()), atHome);
    const auto loaded = load (readLocation (home, customPath.toRawUTF8()));
    EXPECT_EQ (loaded.interfaceSize, xl);
    auto changed = loaded;
    changed.knobSensitivity = Preferences::KnobSensitivity::low;
    ASSERT_TRUE (store (location (home, customPath.toRawUTF8()), changed, Preferences::Key::knobSensitivity));
    EXPECT_EQ (load (atCustom).interfaceSize, xl) << "what the old file held carries over";
    EXPECT_EQ (load (atCustom).knobSensitivity, Preferences::KnobSensitivity::low);
    EXPECT_EQ (atHome.loadFileAsString(), xlFile) << "the old file is left as it was";

    // Once the new place holds a file, it is the one read.
    EXPECT_EQ (readLocation (home, customPath.toRawUTF8()), atCustom);
}
