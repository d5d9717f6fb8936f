#include "framework/gui/DrawnFilmStrip.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Kestrune;

namespace
{
constexpr int frameSize = 16, frames = 5;

/** Frame n: a disc whose grey level and alpha depend on n, partly transparent so that the
    straight-colour storage shows; `painted` counts the calls. */
juce::Image makeStrip (int& painted)
{
    return DrawnFilmStrip::create (frameSize, frameSize, frames, [&painted] (juce::Graphics& g, int frame) {
        ++painted;
        g.setColour (juce::Colour::greyLevel (0.2f * (float) frame).withAlpha (0.3f + 0.1f * (float) frame));
        g.fillEllipse (1.5f, (float) (frame * frameSize) + 1.5f, 13.0f, 13.0f);
    });
}

/** The same strip drawn in one go into an ordinary image and stored as a PNG file would be. */
juce::Image expectedStrip()
{
    juce::Image image (juce::Image::ARGB, frameSize, frameSize * frames, true);
    {
        juce::Graphics g (image);
        for (int frame = 0; frame < frames; ++frame)
        {
            g.setColour (juce::Colour::greyLevel (0.2f * (float) frame).withAlpha (0.3f + 0.1f * (float) frame));
            g.fillEllipse (1.5f, (float) (frame * frameSize) + 1.5f, 13.0f, 13.0f);
        }
    }
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
}

void expectSamePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << "at " << x << ", " << y;
}
} // namespace

TEST (DrawnFilmStrip, DrawsOnlyTheFramesReadAndEachOnce)
{
    int painted = 0;
    auto strip = makeStrip (painted);
    ASSERT_TRUE (strip.isValid());
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, frameSize, frameSize * frames));
    EXPECT_EQ (painted, 0);

    // A control's paint: one frame cut out of the strip, scaled.
    juce::Image screen (juce::Image::ARGB, 8, 8, true);
    juce::Graphics (screen).drawImage (strip, 0, 0, 8, 8, 0, 3 * frameSize, frameSize, frameSize);
    EXPECT_EQ (painted, 1);
    EXPECT_EQ (DrawnFilmStrip::framesDrawn (strip), 1);
    EXPECT_GT (screen.getPixelAt (4, 4).getAlpha(), 0);

    juce::Graphics (screen).drawImage (strip, 0, 0, 8, 8, 0, 3 * frameSize, frameSize, frameSize);
    EXPECT_EQ (strip.getPixelAt (8, 3 * frameSize + 8), expectedStrip().getPixelAt (8, 3 * frameSize + 8));
    EXPECT_EQ (painted, 1) << "a frame already drawn is not drawn again";

    // A read across frames draws each frame it covers: here frames 0 and 1.
    const juce::Image::BitmapData rows (strip, 0, frameSize - 1, frameSize, 2);
    EXPECT_EQ (painted, 3);
    EXPECT_EQ (DrawnFilmStrip::framesDrawn (strip), 3);
    EXPECT_EQ (DrawnFilmStrip::framesDrawn (juce::Image (juce::Image::ARGB, 4, 4, true)), 0);
}

TEST (DrawnFilmStrip, PixelsAreThoseOfTheWholeStripStoredAsAPicture)
{
    int painted = 0;
    const auto strip = makeStrip (painted);
    const auto expected = expectedStrip();
    // Frames read out of order, one at a time.
    for (int frame : { 4, 0, 2, 1, 3 })
        expectSamePixels (strip, expected, { 0, frame * frameSize, frameSize, frameSize });
    EXPECT_EQ (painted, frames);
}

TEST (DrawnFilmStrip, CopiesAndDrawingOverItKeepEveryFrame)
{
    int painted = 0;
    auto strip = makeStrip (painted);
    const auto copy = strip.createCopy();
    EXPECT_EQ (painted, frames);
    expectSamePixels (copy, expectedStrip(), copy.getBounds());

    // Drawing over the strip itself keeps the frames that were not yet read.
    int paintedAgain = 0;
    auto drawnOver = makeStrip (paintedAgain);
    juce::Graphics (drawnOver).fillRect (0, 0, 1, 1);
    EXPECT_EQ (paintedAgain, frames);
    expectSamePixels (drawnOver, expectedStrip(), { 0, frameSize, frameSize, frameSize * (frames - 1) });
}

TEST (DrawnFilmStrip, NothingToDrawGivesNoStrip)
{
    EXPECT_FALSE (DrawnFilmStrip::create (0, 16, 5, [] (juce::Graphics&, int) {}).isValid());
    EXPECT_FALSE (DrawnFilmStrip::create (16, 16, 0, [] (juce::Graphics&, int) {}).isValid());
    EXPECT_FALSE (DrawnFilmStrip::create (16, 16, 5, nullptr).isValid());
}

#if ! JUCE_WINDOWS
TEST (DrawnFilmStrip, WithoutRoomForTheStripThereIsNoStripAndNoCrash)
{
    // A host under `ulimit -v`: the strip's address space cannot be had, and neither can the
    // fallback. Tried in a child process whose address space is limited to what it uses now
    // plus 20 MB; a knob-sized strip needs 35 MB.
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        long pagesInUse = 0;
        if (FILE* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld", &pagesInUse) != 1)
                pagesInUse = 0;
            std::fclose (statm);
        }
        const rlim_t room = (rlim_t) pagesInUse * (rlim_t)::sysconf (_SC_PAGESIZE) + (20u << 20);
        const rlimit limit { room, room };
        if (pagesInUse == 0 || ::setrlimit (RLIMIT_AS, &limit) != 0)
            ::_exit (3);
        const auto strip = DrawnFilmStrip::create (296, 296, 101, [] (juce::Graphics& g, int frame) {
            g.fillEllipse (10.0f, 296.0f * (float) frame + 10.0f, 276.0f, 276.0f);
        });
        juce::Image shown (juce::Image::ARGB, 296, 296, true);
        {
            juce::Graphics g (shown); // as a knob draws its frame
            g.drawImage (strip, 0, 0, 296, 296, 0, 50 * 296, 296, 296);
        }
        ::_exit (strip.isValid() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status)) << "the child died of signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    EXPECT_EQ (WEXITSTATUS (status), 0) << "1: a strip was made without the room for it; 3: the limit could not be set";
}
#endif
