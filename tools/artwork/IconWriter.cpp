/*
 * Draws the emblem icon at any pixel size and packs PNG encodings of it into Windows .ico and
 * macOS .icns containers. Both writers call paintIcon once per size and encode the result through
 * Tools::pngBytes. They then emit a header and directory that record each image's length, followed
 * by the images in that same order.
 */
#include "tools/artwork/IconWriter.h"

#include "tools/common/AtomicFiles.h"

namespace Kestrune::Artwork
{
juce::Image paintIcon (int size, bool folder)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const float s = (float) size;

    if (folder)
    {
        const auto body = juce::Rectangle<float> (s * 0.06f, s * 0.22f, s * 0.88f, s * 0.66f);
        g.setColour (juce::Colour (0xffc9a45c));
        // The folder's tab is 0.38 s wide and 0.16 s high, raised 0.07 s. It is painted before the
        // body, so the body covers its lower part.
        g.fillRoundedRectangle (body.withHeight (s * 0.16f).withWidth (s * 0.38f).translated (0, -s * 0.07f), s * 0.04f);
        juce::ColourGradient face (juce::Colour (0xffe8c77e), 0, body.getY(), juce::Colour (0xffb38a45), 0, body.getBottom(),
                                   false);
        g.setGradientFill (face);
        g.fillRoundedRectangle (body, s * 0.05f);
    }

    // A dark diamond with a gold K.
    const auto mark =
        juce::Rectangle<float> (s, s).reduced (folder ? s * 0.28f : s * 0.06f).translated (0, folder ? s * 0.06f : 0);
    // On a folder the mark is 0.44 s across and moved 0.06 s down onto the body. Alone it is 0.88
    // s across.
    juce::Path diamond;
    diamond.startNewSubPath (mark.getCentreX(), mark.getY());
    diamond.lineTo (mark.getRight(), mark.getCentreY());
    diamond.lineTo (mark.getCentreX(), mark.getBottom());
    diamond.lineTo (mark.getX(), mark.getCentreY());
    diamond.closeSubPath();
    juce::ColourGradient plate (juce::Colour (0xff3a4550), mark.getX(), mark.getY(), juce::Colour (0xff11161b), mark.getRight(),
                                mark.getBottom(), false);
    g.setGradientFill (plate);
    g.fillPath (diamond);
    g.setColour (juce::Colour (0xffe3c47e));
    // The stroke is never thinner than 1 pixel. At 16 pixels the mark is about 14.1 wide, and 3
    // percent of that would be only 0.42.
    g.strokePath (diamond, juce::PathStrokeType (juce::jmax (1.0f, mark.getWidth() * 0.03f)));

    // The K as three strokes, so that no font is needed at any size.
    const float w = mark.getWidth();
    const auto c = mark.getCentre();
    juce::Path k;
    k.startNewSubPath (c.x - w * 0.12f, c.y - w * 0.2f);
    k.lineTo (c.x - w * 0.12f, c.y + w * 0.2f);
    k.startNewSubPath (c.x + w * 0.13f, c.y - w * 0.2f);
    k.lineTo (c.x - w * 0.1f, c.y);
    k.lineTo (c.x + w * 0.13f, c.y + w * 0.2f);
    g.strokePath (
        k, juce::PathStrokeType (juce::jmax (1.0f, w * 0.07f), juce::PathStrokeType::mitered, juce::PathStrokeType::square));
    return image;
}

juce::MemoryBlock makeIco (const std::vector<int>& sizes, bool folder)
{
    std::vector<juce::MemoryBlock> images;
    for (int size : sizes)
        images.push_back (Tools::pngBytes (paintIcon (size, folder)));

    juce::MemoryOutputStream out;
    out.writeShort (0); // reserved
    out.writeShort (1); // type: icon
    out.writeShort ((short) sizes.size());
    // The 6-byte header plus one 16-byte entry per size. With 8 sizes, the first image starts at
    // byte 134.
    uint32_t offset = 6 + 16 * (uint32_t) sizes.size();
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        const int size = sizes[i];
        out.writeByte ((char) (size >= 256 ? 0 : size)); // 0 means 256
        out.writeByte ((char) (size >= 256 ? 0 : size));
        out.writeByte (0); // no palette
        out.writeByte (0);
        out.writeShort (1);  // colour planes
        out.writeShort (32); // bits per pixel
        out.writeInt ((int) images[i].getSize());
        out.writeInt ((int) offset);
        // Offsets accumulate in directory order, which matches the order in which the images are
        // appended below.
        offset += (uint32_t) images[i].getSize();
    }
    for (const auto& image : images)
        out.write (image.getData(), image.getSize());
    return out.getMemoryBlock();
}

juce::MemoryBlock makeIcns()
{
    const struct
    {
        const char* type;
        int size;
    } members[] = {
        { "icp4", 16 }, { "icp5", 32 }, { "icp6", 64 }, { "ic07", 128 }, { "ic08", 256 }, { "ic09", 512 }, { "ic10", 1024 },
    };
    juce::MemoryOutputStream body;
    for (const auto& member : members)
    {
        const auto png = Tools::pngBytes (paintIcon (member.size, false));
        body.write (member.type, 4);
        // Each member's big-endian length counts its own 8-byte type and length header, so a
        // 1000-byte PNG is recorded as 1008.
        body.writeIntBigEndian ((int) png.getSize() + 8);
        body.write (png.getData(), png.getSize());
    }
    juce::MemoryOutputStream out;
    out.write ("icns", 4);
    // The file length likewise includes the 8-byte icns header itself.
    out.writeIntBigEndian ((int) body.getDataSize() + 8);
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

} // namespace Kestrune::Artwork
