// morvane-artwork: draws every picture and icon of the plug-in, deterministically.
//
//   morvane-artwork RESOURCES_DIR FONT_DIR
//
// writes RESOURCES_DIR/plugin/* and RESOURCES_DIR/common/* (the pictures and icons that the
// build embeds), lettered with the Source Sans Pro files in FONT_DIR, and RESOURCES_DIR/reference/*
// (the knobs, which the editor draws itself, as pictures to check it against).
#include "product/Editor/KnobArtwork.h"
#include "resources/PaintGrain.h"
#include "tools/artwork/ControlArt.h"
#include "tools/artwork/IconWriter.h"
#include "tools/artwork/PanelArt.h"
#include "tools/common/AtomicFiles.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
using namespace Kestrune::Artwork;

struct Failure
{
    juce::String message;
};

juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.isEmpty())
        throw Failure { "cannot read font " + file.getFullPathName() };
    auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
    if (typeface == nullptr)
        throw Failure { "not a usable font: " + file.getFullPathName() };
    return typeface;
}

/** Writes beside the target and moves into place, so no file is ever left half-written. */
void writeFile (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (! target.getParentDirectory().createDirectory())
        throw Failure { "cannot create folder " + target.getParentDirectory().getFullPathName() };
    if (const auto written = Kestrune::Tools::replaceFileAtomically (target, bytes.getData(), bytes.getSize()); written.failed())
        throw Failure { written.getErrorMessage() };
}

void writePng (const juce::File& target, const juce::Image& image)
{
    writeFile (target, Kestrune::Tools::pngBytes (image));
}

/** The outlines of a typeface's printable Latin-1 characters with their widths and kerning, as
    JUCE's CustomTypeface stores them: the editor letters its text from these without starting
    the system's font machinery, which scans every installed font the first time. */
juce::MemoryBlock glyphOutlines (juce::Typeface& face)
{
    juce::CustomTypeface outlines;
    outlines.setCharacteristics (face.getName(), face.getStyle(), face.getAscent(), L' ');
    outlines.addGlyphsFromOtherTypeface (face, 0x20, 0x7f - 0x20);
    outlines.addGlyphsFromOtherTypeface (face, 0xa0, 0x100 - 0xa0);
    juce::MemoryOutputStream bytes;
    if (! outlines.writeToStream (bytes))
        throw Failure { "cannot write the glyph outlines of " + face.getName() };
    return bytes.getMemoryBlock();
}

void generate (const juce::File& out, const Fonts& fonts)
{
    const auto plugin = out.getChildFile ("plugin");
    const auto common = out.getChildFile ("common");

    // The panel pictures without their paint grain, which the plug-in adds as it decodes them,
    // and as they are shown, as pictures to check it against.
    for (auto [name, picture] :
         { std::pair { "Background", paintBackground (fonts) }, std::pair { "About", paintAbout (fonts) } })
    {
        writePng (plugin.getChildFile (juce::String (name) + ".png"), picture);
        const auto* grain = Kestrune::Resources::grainOf ((juce::String (name) + "_png").toRawUTF8());
        Kestrune::Resources::addGrain (picture, grain->strength, grain->seed);
        writePng (out.getChildFile ("reference").getChildFile (juce::String (name) + ".png"), picture);
    }

    // The knobs, which the editor draws itself, as whole strips drawn in one go: the pictures the
    // editor's frames are checked against.
    for (const auto& design : Kestrune::KnobArtwork::strips())
    {
        auto strip = newPicture (design.frameSize, design.frameSize * Kestrune::KnobArtwork::framesPerStrip);
        {
            juce::Graphics g (strip);
            for (int frame = 0; frame < Kestrune::KnobArtwork::framesPerStrip; ++frame)
                Kestrune::KnobArtwork::paintFrame (g, design, frame);
        }
        writePng (out.getChildFile ("reference").getChildFile (juce::String (design.name).replace ("_png", ".png")), strip);
    }

    writePng (plugin.getChildFile ("ButtonHP.png"), paintSwitchStrip (juce::Colour (0xffffb02a), true));
    writePng (plugin.getChildFile ("ButtonPhase.png"), paintSwitchStrip (juce::Colour (0xffffb02a), true));
    writePng (plugin.getChildFile ("ButtonIn.png"), paintSwitchStrip (juce::Colour (0xffff3b24), false));
    writePng (plugin.getChildFile ("SignalLED.png"), paintSignalLamp());

    writeFile (plugin.getChildFile ("KestruneIcon.icns"), makeIcns());
    writeFile (plugin.getChildFile ("KestruneIcon.ico"), makeIco ({ 256 }, false));

    const std::vector<int> iconSizes { 16, 24, 32, 48, 64, 96, 128, 256 };
    writeFile (common.getChildFile ("KestruneIcon.ico"), makeIco (iconSizes, false));
    writeFile (common.getChildFile ("KestruneFolderIcon.ico"), makeIco (iconSizes, true));
    writePng (common.getChildFile ("banner.png"), paintBanner (fonts));
    writePng (common.getChildFile ("settings.png"), paintSettingsButton());
    writeFile (common.getChildFile ("source_sans_pro.glyphs"), glyphOutlines (*fonts.semibold));
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: morvane-artwork RESOURCES_DIR FONT_DIR\n");
        return 2;
    }

    try
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const auto fontDir = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));
        const Fonts fonts { loadTypeface (fontDir.getChildFile ("SourceSansPro-Regular.otf")),
                            loadTypeface (fontDir.getChildFile ("SourceSansPro-Semibold.otf")),
                            loadTypeface (fontDir.getChildFile ("SourceSansPro-Bold.otf")) };
        generate (cwd.getChildFile (juce::String::fromUTF8 (argv[1])), fonts);
    }
    catch (const Failure& failure)
    {
        std::fprintf (stderr, "morvane-artwork: error: %s\n", failure.message.toRawUTF8());
        return 2;
    }
    return 0;
}
