/*
 * Tests reading and writing preset files. `PresetFile::write` turns a product name and (id, value)
 * pairs into XML under a KestrunePreset root with product and format attributes.
 * `PresetFile::read` checks text against a product and an ordered id list, and returns `Contents`
 * holding an error text and (index into the id list, value) pairs. `readFile` reads from disk
 * first, refuses files that are not suitable, and prefixes its messages with the path. The helpers
 * `readText` and `preset` build the inputs.
 */
#include "framework/presets/PresetFile.h"
#include "tests/support/NestedXml.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

using namespace Kestrune;

using Kestrune::Testing::nestedElements;

namespace
{
// Indexes in the expected values refer to this order: preGain 0, preDrive 1, power 2.
const std::vector<std::string> ids { "preGain", "preDrive", "power" };

PresetFile::Contents readText (const std::string& text, const juce::String& product = "Morvane")
{
    return PresetFile::read (text.data(), text.size(), product, ids);
}

// The root can be replaced so that broken or foreign headers can be tested with the same entries.
std::string preset (const std::string& entries, const std::string& root = "<KestrunePreset product=\"Morvane\" format=\"1\">")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + entries + "</KestrunePreset>";
}
} // namespace

TEST (PresetFile, WrittenValuesReadBackExactly)
{
    // 1/3 has no short decimal form, so it reads back bit for bit only if write keeps enough
    // digits.
    const PresetFile::Values values { { "preGain", 0.1f }, { "preDrive", 1.0f / 3.0f }, { "power", 1.0f } };
    const auto text = PresetFile::write ("Morvane", values).toStdString();
    EXPECT_NE (text.find ("<KestrunePreset product=\"Morvane\" format=\"1\">"), std::string::npos) << text;
    const auto contents = readText (text);
    ASSERT_EQ (contents.error, "");
    ASSERT_EQ (contents.values.size(), 3u);
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The values are given in id order, so the i-th pair read back has index i.
        EXPECT_EQ (contents.values[i].first, (int) i);
        EXPECT_EQ (contents.values[i].second, values[i].second) << "bit for bit";
    }
}

// Each case gives the entries and the (index, value) pairs expected. 7 is clamped to 1 and -2 to
// 0. "loud" and "nan" are dropped. A second preGain is ignored. A PARAM nested inside another
// element is not read.
TEST (PresetFile, EntriesFollowTheHostStatesRules)
{
    const struct
    {
        const char* what;
        std::string entries;
        std::vector<std::pair<int, float>> values;
    } cases[] = {
        { "unknown ids are ignored", "<PARAM id=\"width\" value=\"0.5\"/><PARAM id=\"power\" value=\"1\"/>", { { 2, 1.0f } } },
        { "values are clamped",
          "<PARAM id=\"preGain\" value=\"7\"/><PARAM id=\"preDrive\" value=\"-2\"/>",
          { { 0, 1.0f }, { 1, 0.0f } } },
        { "a value that is no number leaves its parameter out",
          "<PARAM id=\"preGain\" value=\"loud\"/><PARAM id=\"preDrive\" value=\"nan\"/><PARAM id=\"power\" value=\"0\"/>",
          { { 2, 0.0f } } },
        { "an entry without a value changes nothing",
          "<PARAM id=\"preGain\"/><PARAM id=\"power\" value=\"1\"/>",
          { { 2, 1.0f } } },
        { "the first entry of an id counts",
          "<PARAM id=\"preGain\" value=\"0.25\"/><PARAM id=\"preGain\" value=\"0.75\"/>",
          { { 0, 0.25f } } },
        { "other elements are skipped",
          "<NOTE text=\"hi\"><PARAM id=\"preGain\" value=\"0.9\"/></NOTE><PARAM id=\"power\" value=\"1\"/>",
          { { 2, 1.0f } } },
    };
    for (const auto& c : cases)
    {
        const auto contents = readText (preset (c.entries));
        EXPECT_EQ (contents.error, "") << c.what;
        EXPECT_EQ (contents.values, c.values) << c.what;
    }
}

// Four files, each holding no usable entry: none at all, an unknown id, entries without a number,
// and a PARAM only in a nested element.
TEST (PresetFile, AFileThatSetsNoParameterIsRefused)
{
    // It would load as "nothing changed" without a word: ids of another product, or misspelt.
    for (const auto& entries : { std::string(), std::string ("<PARAM id=\"Pre Gain\" value=\"0.5\"/>"),
                                 std::string ("<PARAM id=\"preGain\" value=\"loud\"/><PARAM id=\"power\"/>"),
                                 std::string ("<NOTE><PARAM id=\"preGain\" value=\"0.9\"/></NOTE>") })
    {
        const auto contents = readText (preset (entries));
        EXPECT_EQ (contents.error, "it sets no parameter of Morvane (no entry has one of its ids and a number)") << entries;
        EXPECT_TRUE (contents.values.empty()) << entries;
    }
}

TEST (PresetFile, FilesThatAreNoPresetOfOursAreRefusedWithAReason)
{
    const std::string entry = "<PARAM id=\"preGain\" value=\"0.5\"/>";
    const struct
    {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        { "cut off", preset (entry).substr (0, 60), "not well-formed" },
        { "empty", "", "not well-formed" },
        { "not XML", "preGain=0.5", "not well-formed" },
        { "a document type", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + preset (entry), "not well-formed" },
        { "invalid UTF-8", preset ("<PARAM id=\"pre\xff\" value=\"0.5\"/>"), "not well-formed" },
        { "nested too deep", preset (nestedElements (70)), "not well-formed" },
        { "a host state", "<Morvane><PARAM id=\"preGain\" value=\"0.5\"/></Morvane>", "not a preset file" },
        { "another product", preset (entry, "<KestrunePreset product=\"Other\" format=\"1\">"),
          "a preset of Other, not of Morvane" },
        { "no product", preset (entry, "<KestrunePreset format=\"1\">"), "a preset of another product" },
        { "a newer format", preset (entry, "<KestrunePreset product=\"Morvane\" format=\"2\">"),
          "newer version of Morvane (preset format 2)" },
        { "no format", preset (entry, "<KestrunePreset product=\"Morvane\">"), "no format number" },
        { "a format that is no number", preset (entry, "<KestrunePreset product=\"Morvane\" format=\"1.5\">"),
          "no format number" },
    };
    for (const auto& c : cases)
    {
        const auto contents = readText (c.text);
        EXPECT_TRUE (contents.error.contains (c.reason)) << c.what << ": " << contents.error;
        EXPECT_TRUE (contents.values.empty()) << c.what;
    }

    // 2 << 20 is 2,097,152 spaces, refused on size alone before any parsing.
    const std::string huge (2 << 20, ' ');
    EXPECT_EQ (readText (huge).error, "too large to be a preset");
}

#if ! JUCE_WINDOWS
// Five kinds of path that are not a small regular file. Each must fail before its content is read.
TEST (PresetFile, OnlyARegularFileOfAPresetsSizeIsRead)
{
    // A device would be read until memory ran out, a FIFO would wait for a writer for ever: each
    // must be refused at once, as a link to one and a folder are.
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = folder.getChildFile ("Fifo.xml");
    // 0600 lets only the owner read and write the FIFO; a return value of 0 means it was made.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // The link's target is a device. The second argument replaces any file already at that path.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("Zero.xml"), true));
    ASSERT_TRUE (folder.getChildFile ("Folder.xml").createDirectory());
    const auto large = folder.getChildFile ("Large.xml");
    // A valid preset padded with (size_t) 1 << 20 = 1,048,576 spaces: it would parse, so only its
    // size refuses it.
    ASSERT_TRUE (large.replaceWithText (preset ("<PARAM id=\"power\" value=\"0\"/>" + std::string ((size_t) 1 << 20, ' '))));

    for (const auto& file : { juce::File ("/dev/zero"), juce::File ("/dev/urandom"), fifo, folder.getChildFile ("Zero.xml"),
                              folder.getChildFile ("Folder.xml"), large })
    {
        const auto contents = PresetFile::readFile (file, "Morvane", ids);
        // Each refusal names the file after "cannot use".
        EXPECT_TRUE (contents.error.startsWith ("cannot use " + file.getFullPathName() + ": ")) << contents.error;
        EXPECT_TRUE (contents.values.empty()) << file.getFullPathName();
    }
    folder.deleteRecursively();
}
#endif

TEST (PresetFile, ReadingAFileNamesItInTheMessage)
{
    // The temporary path does not exist yet, so the first read fails with "cannot read … no such
    // file".
    juce::TemporaryFile temporary (".xml");
    const auto file = temporary.getFile();
    EXPECT_TRUE (PresetFile::readFile (file, "Morvane", ids)
                     .error.startsWith ("cannot read " + file.getFullPathName() + ": no such file"));
    // The root is never closed, so the file exists but is not well-formed XML.
    ASSERT_TRUE (file.replaceWithText ("<KestrunePreset product=\"Morvane\" format=\"1\"><PARAM id=\"power\" value=\"0\"/>"));
    EXPECT_EQ (PresetFile::readFile (file, "Morvane", ids).error,
               "cannot use " + file.getFullPathName() + ": damaged or not a preset file (it is not well-formed XML)");
    ASSERT_TRUE (file.replaceWithText (preset ("<PARAM id=\"power\" value=\"0\"/>")));
    const auto contents = PresetFile::readFile (file, "Morvane", ids);
    EXPECT_EQ (contents.error, "");
    EXPECT_EQ (contents.values, (std::vector<std::pair<int, float>> { { 2, 0.0f } }));
}
