#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace Kestrune::DrawnFilmStrip
{
/** Draws one frame of a strip. The graphics context works in the whole strip's coordinates and
    is clipped to the frame, whose top-left corner is (0, frame x frame height). */
using PaintFrame = std::function<void (juce::Graphics&, int frame)>;

/** A film strip whose frames are drawn by code the first time something reads them, instead of
    being decoded from a stored picture. It is an ARGB image of the whole strip's size, so a control
    cuts a frame out of it as out of a decoded strip, but only the frames that are read cost memory
    and time: the strip's address space is reserved up front and the system hands out its pages as
    frames are drawn into them.

    A frame is drawn in place, in the strip's own coordinates, so its pixels are exactly those of
    the whole strip drawn in one go: drawing it at the origin would round coordinates far down the
    strip differently. Each pixel is then stored as 8-bit straight (unpremultiplied) colour and back,
    as a picture file does, so a drawn strip and the same strip written to a PNG and read back are
    the same, pixel for pixel.

    Read it on the message thread only, like every other picture an editor draws. When the process
    has no room for the strip's address space, the result is an invalid image. */
juce::Image create (int frameWidth, int frameHeight, int numFrames, PaintFrame paint);

/** How many frames of a strip made by create() have been drawn so far; 0 for any other image. */
int framesDrawn (const juce::Image& strip);

} // namespace Kestrune::DrawnFilmStrip
