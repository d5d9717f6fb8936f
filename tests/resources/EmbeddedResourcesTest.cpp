/*
 * Checks the two embedded resource tables, PluginBinaryData and CommonBinaryData, and the readers
 * built on them. Lookups go by generated name only; each table answers only for its own entries,
 * even where both hold an entry of the same name. The tables' order and original file names are
 * checked, and so are the pixel sizes of the pictures and the images inside the icon files. Fonts
 * and glyph outlines must give real text widths. The panel pictures must decode, grain added, to
 * their reference files and be cached after the first decode.
 */
#include "resources/EmbeddedResources.h"
#include "resources/IconReader.h"
#include "resources/PaintGrain.h"

#include <CommonBinaryData.h>
#include <PluginBinaryData.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Kestrune::Resources;

namespace
{
// True only for non-null data longer than eight bytes that starts with the eight-byte PNG
// signature, so a resource of exactly eight bytes fails.
bool isPng (const char* data, int size)
{
    return data != nullptr && size > 8 && std::memcmp (data, "\x89PNG\r\n\x1a\n", 8) == 0;
}
} // namespace

TEST (EmbeddedResources, LookupByGeneratedNameOnly)
{
    // Set to -1 first, so each check shows that the lookup itself wrote the size: the resource's
    // size on a hit and 0 on each miss.
    int size = -1;
    const char* panel = PluginBinaryData::getNamedResource ("Background_png", size);
    EXPECT_TRUE (isPng (panel, size));
    EXPECT_EQ (panel, PluginBinaryData::Background_png);
    EXPECT_EQ (size, PluginBinaryData::Background_pngSize);

    // The misses cover a name with a dot, a name in the wrong case, a name not in the plugin
    // table, an empty string, a null pointer and a non-ASCII name.
    const struct
    {
        const char* name;
    } misses[] = { { "Background.png" }, { "background_png" }, { "KnobLeft_png" }, { "" }, { nullptr }, { "\xc3\xa9t\xc3\xa9" } };
    for (const auto& miss : misses)
    {
        size = -1;
        // A null name is printed as "null", because streaming a null char pointer is undefined.
        EXPECT_EQ (PluginBinaryData::getNamedResource (miss.name, size), nullptr) << (miss.name ? miss.name : "null");
        EXPECT_EQ (size, 0);
    }
}

// "KestruneIcon_ico" is in both tables with different contents: the plugin's copy holds one image,
// the common copy eight.
TEST (EmbeddedResources, EachTableAnswersForItsOwnEntries)
{
    int size = 0;
    const char* settings = CommonBinaryData::getNamedResource ("settings_png", size);
    EXPECT_TRUE (isPng (settings, size));
    // A name from the other table gives null, so neither table falls back to the other.
    EXPECT_EQ (PluginBinaryData::getNamedResource ("settings_png", size), nullptr);
    EXPECT_EQ (CommonBinaryData::getNamedResource ("Background_png", size), nullptr);

    int pluginSize = 0, commonSize = 0;
    const char* pluginIcon = PluginBinaryData::getNamedResource ("KestruneIcon_ico", pluginSize);
    const char* commonIcon = CommonBinaryData::getNamedResource ("KestruneIcon_ico", commonSize);
    ASSERT_NE (pluginIcon, nullptr);
    ASSERT_NE (commonIcon, nullptr);
    EXPECT_EQ (iconImages (pluginIcon, (size_t) pluginSize).size(), 1u);
    EXPECT_EQ (iconImages (commonIcon, (size_t) commonSize).size(), 8u);
}

TEST (EmbeddedResources, OriginalFileNames)
{
    EXPECT_STREQ (PluginBinaryData::getNamedResourceOriginalFilename ("Background_png"), "Background.png");
    EXPECT_EQ (PluginBinaryData::getNamedResourceOriginalFilename ("background_png"), nullptr);
    EXPECT_EQ (PluginBinaryData::getNamedResourceOriginalFilename ("Background.png"), nullptr);
    EXPECT_STREQ (CommonBinaryData::getNamedResourceOriginalFilename ("source_sans_pro_otf"), "source_sans_pro.otf");
}

// The expected lists are in stored order, not sorted: the plugin table has About and the two icons
// before Background.
TEST (EmbeddedResources, TablesInTheirOrder)
{
    const std::vector<std::string> plugin { "About_png",    "KestruneIcon_icns", "KestruneIcon_ico", "Background_png",
                                            "ButtonHP_png", "ButtonIn_png",      "ButtonPhase_png",  "SignalLED_png" };
    const std::vector<std::string> common { "KestruneFolderIcon_ico", "KestruneIcon_ico",     "banner_png",
                                            "courier_new_ttf",        "courier_new_bold_ttf", "font_bold_otf",
                                            "font_regular_otf",       "settings_png",         "source_sans_pro_otf",
                                            "source_sans_pro_glyphs" };
    const auto pluginTable = pluginNames(), commonTable = commonNames();
    EXPECT_EQ (std::vector<std::string> (pluginTable.begin(), pluginTable.end()), plugin);
    EXPECT_EQ (std::vector<std::string> (commonTable.begin(), commonTable.end()), common);
    // Each generated name is the original file name with every dot made an underscore, so
    // "Background.png" must appear as "Background_png" at the same index.
    for (int i = 0; i < PluginBinaryData::namedResourceListSize; ++i)
        EXPECT_EQ (juce::String (PluginBinaryData::originalFilenames[i]).replaceCharacter ('.', '_'),
                   PluginBinaryData::namedResourceList[i]);
}

TEST (EmbeddedResources, PicturesHaveTheirPixelSizes)
{
    const struct
    {
        Table table;
        const char* name;
        int width, height;
    } pictures[] = {
        { Table::plugin, "About_png", 2316, 474 },      { Table::plugin, "Background_png", 2316, 474 },
        { Table::plugin, "ButtonHP_png", 200, 218 },    { Table::plugin, "ButtonIn_png", 100, 218 },
        { Table::plugin, "ButtonPhase_png", 200, 218 }, { Table::plugin, "SignalLED_png", 44, 660 },
        { Table::common, "banner_png", 342, 108 },      { Table::common, "settings_png", 46, 108 },
    };
    // Each picture is decoded through image(), so these are the sizes after decoding, not sizes
    // read from the file header.
    for (const auto& p : pictures)
    {
        const auto picture = image (p.table, p.name);
        EXPECT_EQ (picture.getWidth(), p.width) << p.name;
        EXPECT_EQ (picture.getHeight(), p.height) << p.name;
    }
}

TEST (EmbeddedResources, IconFilesHoldRealImages)
{
    const struct
    {
        Table table;
        const char* name;
        std::vector<int> sizes;
    } icons[] = {
        { Table::plugin, "KestruneIcon_icns", { 16, 32, 64, 128, 256, 512, 1024 } },
        { Table::plugin, "KestruneIcon_ico", { 256 } },
        { Table::common, "KestruneIcon_ico", { 16, 24, 32, 48, 64, 96, 128, 256 } },
        { Table::common, "KestruneFolderIcon_ico", { 16, 24, 32, 48, 64, 96, 128, 256 } },
    };
    // Sizes are compared in the order the icon file stores its images, and each image must be
    // square.
    for (const auto& icon : icons)
    {
        int size = 0;
        const auto* data = find (icon.table, icon.name, size);
        std::vector<int> found;
        for (const auto& member : iconImages (data, (size_t) size))
        {
            EXPECT_EQ (member.getWidth(), member.getHeight()) << icon.name;
            found.push_back (member.getWidth());
        }
        EXPECT_EQ (found, icon.sizes) << icon.name;
    }
}

// The glyph outlines letter text as the font file does, without the system's font machinery.
TEST (EmbeddedResources, GlyphOutlinesLetterAsTheirFont)
{
    // outlineTypeface gives null for a name it does not know, as checked at the end of this test.
    const auto outlines = outlineTypeface (Table::common, "source_sans_pro_glyphs");
    const auto font = typeface (Table::common, "source_sans_pro_otf");
    ASSERT_NE (outlines, nullptr);
    ASSERT_NE (font, nullptr);
    for (const auto* text : { "VERSION 3.0.0 BUILD 336", "No preset Selected", "Warm Vocal *",
                              "\xc3\x9c"
                              "berdrive" })
    {
        const auto string = juce::String::fromUTF8 (text);
        // EXPECT_FLOAT_EQ allows only a few units in the last place, so the outline font's advance
        // widths must match the font file's at height 14.
        EXPECT_FLOAT_EQ (juce::Font (outlines).withHeight (14.0f).getStringWidthFloat (string),
                         juce::Font (font).withHeight (14.0f).getStringWidthFloat (string))
            << text;
    }
    EXPECT_EQ (outlineTypeface (Table::common, "no_such_glyphs"), nullptr);
}

TEST (EmbeddedResources, FontsAreUsable)
{
    for (const auto* name :
         { "courier_new_ttf", "courier_new_bold_ttf", "font_bold_otf", "font_regular_otf", "source_sans_pro_otf" })
    {
        const auto face = typeface (Table::common, name);
        ASSERT_NE (face, nullptr) << name;
        // A width over 100 at height 16 for this 23-character string shows that the face has real
        // glyph advances rather than empty ones.
        EXPECT_GT (juce::Font (face).withHeight (16.0f).getStringWidthFloat ("VERSION 3.0.0 BUILD 336"), 100.0f) << name;
    }
}

// The panel pictures are stored without their paint grain; decoded, they are the pictures as
// drawn, grain and all, pixel for pixel.
TEST (EmbeddedResources, PanelPicturesDecodeToTheirReferencePictures)
{
    for (const auto* name : { "Background_png", "About_png" })
    {
        // Only the panel pictures have a grain; the checks after the loop expect null for a button
        // picture and for a null name.
        ASSERT_NE (grainOf (name), nullptr) << name;
        // The reference name comes from the resource name, so "Background_png" becomes
        // reference/Background.png.
        const auto reference = juce::ImageFileFormat::loadFrom (juce::File (MORVANE_RESOURCES_DIR)
                                                                    .getChildFile ("reference")
                                                                    .getChildFile (juce::String (name).replace ("_png", ".png")));
        const auto decoded = image (Table::plugin, name);
        // Bounds are compared first, so the pixel loop below stays inside both images.
        ASSERT_EQ (decoded.getBounds(), reference.getBounds()) << name;
        const juce::Image::BitmapData a (decoded, juce::Image::BitmapData::readOnly),
            b (reference, juce::Image::BitmapData::readOnly);
        // Counts every differing pixel instead of stopping at the first, so a failure reports how
        // many differ.
        int differing = 0;
        for (int y = 0; y < decoded.getHeight(); ++y)
            for (int x = 0; x < decoded.getWidth(); ++x)
                differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << name;

        int size = 0;
        const auto* raw = find (Table::plugin, name, size);
        // Decoding the raw bytes without the grain step must differ from the reference at this
        // sample pixel, which shows that the grain is added on decode.
        EXPECT_NE (juce::ImageFileFormat::loadFrom (raw, (size_t) size).getPixelAt (600, 300), reference.getPixelAt (600, 300))
            << name << ": the file itself holds the picture without grain";
        // Equal pixel-data pointers show that the second call returns the cached image rather than
        // decoding again.
        EXPECT_EQ (image (Table::plugin, name).getPixelData(), decoded.getPixelData()) << "decoded once, then cached";
    }
    EXPECT_EQ (grainOf ("ButtonHP_png"), nullptr);
    EXPECT_EQ (grainOf (nullptr), nullptr);
}

// The strip is 44 pixels wide and 660 high, which holds 15 frames of 44 rows each. Each frame is
// sampled at x 22 and 24 rows down, so frame 14 is read at row 14 * 44 + 24 = 640.
TEST (SignalLamp, DarkGreenToRed)
{
    const auto strip = image (Table::plugin, "SignalLED_png");
    const auto centreOf = [&] (int frame) { return strip.getPixelAt (22, frame * 44 + 24); };
    const auto first = centreOf (0), last = centreOf (14);
    EXPECT_LT (first.getBrightness(), 0.35f);
    EXPECT_GT (first.getGreen(), first.getRed());
    EXPECT_GT (last.getRed(), 2 * last.getGreen());
    // Frames 1 to 13 must stay green above red while brightness never falls from one frame to the
    // next; only the last frame turns red.
    for (int frame = 1; frame < 14; ++frame)
    {
        EXPECT_GT (centreOf (frame).getGreen(), centreOf (frame).getRed()) << frame;
        EXPECT_GE (centreOf (frame).getBrightness(), centreOf (frame - 1).getBrightness()) << frame;
    }
}
