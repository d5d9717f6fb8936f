#include "framework/gui/DrawnFilmStrip.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace Kestrune::DrawnFilmStrip
{
namespace
{
/** Zeroed memory whose pages the system provides on first touch, so reserving a whole strip
    costs address space only. An ordinary allocation would not do: a large calloc may be served
    from memory the allocator already holds and must clear, touching every page. */
class ReservedPages
{
public:
    explicit ReservedPages (size_t bytes) : size (bytes)
    {
#if JUCE_WINDOWS
        base = static_cast<uint8_t*> (VirtualAlloc (nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
        auto* mapped = mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = mapped != MAP_FAILED ? static_cast<uint8_t*> (mapped) : nullptr;
#endif
        if (base == nullptr)
        {
            fallback.calloc (size); // null too when the process has no room left (ulimit -v)
            base = fallback.get();
        }
    }

    ~ReservedPages()
    {
        if (fallback != nullptr || base == nullptr)
            return;
#if JUCE_WINDOWS
        VirtualFree (base, 0, MEM_RELEASE);
#else
        munmap (base, size);
#endif
    }

    uint8_t* data() const noexcept
    {
        return base;
    }

private:
    const size_t size;
    uint8_t* base = nullptr;
    juce::HeapBlock<uint8_t> fallback;

    JUCE_DECLARE_NON_COPYABLE (ReservedPages)
};

constexpr int bytesPerPixel = 4;

class DrawnStripPixels : public juce::ImagePixelData
{
public:
    DrawnStripPixels (int frameWidthToUse, int frameHeightToUse, int frames, PaintFrame paintToUse)
        : juce::ImagePixelData (juce::Image::ARGB, frameWidthToUse, frameHeightToUse * frames), frameHeight (frameHeightToUse),
          numFrames (frames), lineStride (frameWidthToUse * bytesPerPixel), paint (std::move (paintToUse)),
          pixels ((size_t) lineStride * (size_t) height), drawn ((size_t) frames, false)
    {}

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        // Something other than our own painter is about to draw over the strip: its frames must
        // be there first, or drawing one later would cover what was drawn.
        if (! painting)
            drawFrames (0, numFrames - 1);
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        // The renderer drawing a frame asks for the whole strip; anyone else gets the rows they
        // ask for drawn first.
        if (! painting)
            drawFrames (y / frameHeight, (y + juce::jmax (1, bitmap.height) - 1) / frameHeight);

        const auto offset = (size_t) x * bytesPerPixel + (size_t) y * (size_t) lineStride;
        bitmap.data = pixels.data() + offset;
        bitmap.size = (size_t) height * (size_t) lineStride - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = bytesPerPixel;
    }

    juce::ImagePixelData::Ptr clone() override
    {
        juce::Image copy (pixelFormat, width, height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData source (juce::Image (this), juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (copy, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < height; ++row)
            std::memcpy (target.getLinePointer (row), source.getLinePointer (row), (size_t) width * bytesPerPixel);
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    int countDrawn() const { return (int) std::count (drawn.begin(), drawn.end(), true); }

    bool hasPixels() const noexcept { return pixels.data() != nullptr; }

private:
    void drawFrames (int first, int last)
    {
        for (int frame = juce::jmax (0, first); frame <= juce::jmin (last, numFrames - 1); ++frame)
            if (! drawn[(size_t) frame])
                drawFrame (frame);
    }

    void drawFrame (int frame)
    {
        const juce::ScopedValueSetter<bool> insidePainter (painting, true);
        {
            juce::Graphics g (juce::Image (this));
            g.reduceClipRegion (0, frame * frameHeight, width, frameHeight);
            paint (g, frame);
        }
        storeAsStraightColour (frame);
        drawn[(size_t) frame] = true;
    }

    void storeAsStraightColour (int frame)
    {
        auto* pixel =
            reinterpret_cast<juce::PixelARGB*> (pixels.data() + (size_t) frame * (size_t) frameHeight * (size_t) lineStride);
        for (int i = 0; i < width * frameHeight; ++i, ++pixel)
        {
            pixel->unpremultiply();
            pixel->premultiply();
        }
    }

    const int frameHeight, numFrames, lineStride;
    const PaintFrame paint;
    ReservedPages pixels;
    std::vector<bool> drawn;
    bool painting = false;

    JUCE_LEAK_DETECTOR (DrawnStripPixels)
};
} // namespace

juce::Image create (int frameWidth, int frameHeight, int numFrames, PaintFrame paint)
{
    if (frameWidth <= 0 || frameHeight <= 0 || numFrames <= 0 || paint == nullptr)
        return {};
    auto* pixels = new DrawnStripPixels (frameWidth, frameHeight, numFrames, std::move (paint));
    juce::Image strip (pixels);
    // Without room for the strip (a host under `ulimit -v`) there is no strip: its control draws
    // nothing rather than writing through a null pointer.
    return pixels->hasPixels() ? strip : juce::Image();
}

int framesDrawn (const juce::Image& strip)
{
    const auto* pixels = dynamic_cast<const DrawnStripPixels*> (strip.getPixelData());
    return pixels != nullptr ? pixels->countDrawn() : 0;
}

} // namespace Kestrune::DrawnFilmStrip
