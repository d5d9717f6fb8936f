// morvane-contact-sheet: one PNG showing every embedded picture, for people to look at.
// Knob strips (drawn by the editor) show frames 0, 25, 50, 75 and 100; icon files show each image
// they hold.
//
//   morvane-contact-sheet OUTPUT.png
#include "product/Editor/KnobArtwork.h"
#include "resources/EmbeddedResources.h"
#include "resources/IconReader.h"
#include "tools/common/AtomicFiles.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdio>

namespace
{
using Kestrune::Resources::Table;

// One cell of the sheet: the picture drawn at its place and the caption written under it; a null
// image leaves only the caption.
struct Tile
{
    juce::String caption;
    juce::Image image;
};

// Cuts frame index out of a vertical strip of equal frames, dividing the height as integers: a
// 300-pixel strip of 15 frames gives 20-pixel frames, and frame 3 starts at y = 60.
juce::Image frameOf (const juce::Image& strip, int frames, int index)
{
    const int h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
}

// A missing resource becomes one captioned tile with no picture, a name ending in _png one tile
// (or its LED frames), and anything else is read as an icon file with a tile for each image it
// holds.
std::vector<Tile> tilesFor (const char* name, Table table)
{
    int size = 0;
    const auto* data = Kestrune::Resources::find (table, name, size);
    if (data == nullptr)
        return { { juce::String (name) + " (missing)", {} } };

    const juce::String n (name);
    if (n.endsWith ("_png"))
    {
        const auto image = Kestrune::Resources::image (table, name); // as the editor shows it
        const juce::String caption = n + " " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight());
        // This picture is a strip of 15 frames, so each frame gets its own tile, captioned by its
        // index instead of its size.
        if (n == "SignalLED_png")
        {
            std::vector<Tile> tiles;
            for (int frame = 0; frame < 15; ++frame)
                tiles.push_back ({ "LED " + juce::String (frame), frameOf (image, 15, frame) });
            return tiles;
        }
        return { { caption, image } };
    }

    std::vector<Tile> tiles;
    for (const auto& member : Kestrune::Resources::iconImages (data, (size_t) size))
        tiles.push_back ({ n + " " + juce::String (member.getWidth()) + "px", member });
    return tiles;
}
/** The knobs, which the editor draws itself: frames 0, 25, 50, 75 and 100 of each strip. */
std::vector<Tile> knobTiles()
{
    std::vector<Tile> tiles;
    for (const auto& design : Kestrune::KnobArtwork::strips())
    {
        const auto strip = Kestrune::KnobArtwork::strip (design.name);
        for (int frame : { 0, 25, 50, 75, 100 })
            tiles.push_back ({ juce::String (design.name) + " frame " + juce::String (frame),
                               frameOf (strip, Kestrune::KnobArtwork::framesPerStrip, frame) });
    }
    return tiles;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: morvane-contact-sheet OUTPUT.png\n");
        return 2;
    }

    // Knob tiles come first, then every plugin resource, then only the common PNG and icon
    // resources.
    auto tiles = knobTiles();
    for (const auto* name : Kestrune::Resources::pluginNames())
        for (auto& tile : tilesFor (name, Table::plugin))
            tiles.push_back (tile);
    for (const auto* name : Kestrune::Resources::commonNames())
        if (juce::String (name).endsWith ("_png") || juce::String (name).endsWith ("_ico"))
            for (auto& tile : tilesFor (name, Table::common))
                tiles.push_back (tile);

    // Lay the tiles out in rows no wider than the panel picture.
    const int width = 2356, gap = 20, captionHeight = 22;
    int x = gap, y = gap, rowHeight = 0;
    std::vector<juce::Rectangle<int>> places;
    for (const auto& tile : tiles)
    {
        // Each cell is at least 120 pixels wide, so short captions still fit, and as tall as its
        // picture plus the caption strip.
        const int w = juce::jmax (tile.image.getWidth(), 120), h = tile.image.getHeight() + captionHeight;
        // A cell that would leave less than the gap at the right edge starts a new row: at x =
        // 2240 a 120-pixel cell needs 2380 > 2356, so it moves down by the tallest cell of the row
        // plus the gap.
        if (x + w + gap > width)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        places.push_back ({ x, y, w, h });
        x += w + gap;
        rowHeight = juce::jmax (rowHeight, h);
    }

    // The height follows the last row, so it is known only after every place is set.
    juce::Image sheet (juce::Image::RGB, width, y + rowHeight + gap, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff7a7d80));
    g.setFont (14.0f);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const auto place = places[i];
        g.drawImageAt (tiles[i].image, place.getX(), place.getY());
        g.setColour (juce::Colours::black);
        g.drawText (tiles[i].caption, place.withTop (place.getBottom() - captionHeight), juce::Justification::centredLeft);
    }

    // A relative path is taken from the working directory; failing to write the PNG also exits
    // with status 2.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (const auto written = Kestrune::Tools::writePngAtomically (out, sheet); written.failed())
    {
        std::fprintf (stderr, "morvane-contact-sheet: error: %s\n", written.getErrorMessage().toRawUTF8());
        return 2;
    }
    return 0;
}
