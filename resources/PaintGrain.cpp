#include "resources/PaintGrain.h"

#include <cmath>
#include <cstring>

namespace Kestrune::Resources
{
namespace
{
/** Colour::brighter and Colour::darker on one channel, the same float operations in the same
    order, so that an opaque pixel can be grained in place. */
inline uint8_t brighter (uint8_t channel, float factor) noexcept
{
    return (uint8_t) (255 - (factor * (255 - channel)));
}
inline uint8_t darker (uint8_t channel, float factor) noexcept
{
    return (uint8_t) (factor * channel);
}
} // namespace

void addGrain (juce::Image& image, float strength, uint32_t seed)
{
    Noise noise (seed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const bool argb = pixels.pixelFormat == juce::Image::ARGB;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const float n = noise.next() * strength;
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            if (argb && pixel->getAlpha() == 0xff)
            {
                // Opaque: premultiplied and straight colour are the same, so the colour functions'
                // arithmetic applies to the stored channels directly (a picture decodes in a
                // fifth of the time this way).
                const float factor = 1.0f / (1.0f + std::abs (n));
                if (n >= 0)
                    pixel->setARGB (0xff, brighter (pixel->getRed(), factor), brighter (pixel->getGreen(), factor),
                                    brighter (pixel->getBlue(), factor));
                else
                    pixel->setARGB (0xff, darker (pixel->getRed(), factor), darker (pixel->getGreen(), factor),
                                    darker (pixel->getBlue(), factor));
                continue;
            }
            const auto c = pixels.getPixelColour (x, y);
            if (c.getAlpha() == 0)
                continue;
            const auto shifted = n >= 0 ? c.brighter (n) : c.darker (-n);
            pixels.setPixelColour (x, y, shifted.withAlpha (c.getAlpha()));
        }
}

const GrainedPicture* grainOf (const char* name)
{
    for (const auto& picture : grainedPictures)
        if (name != nullptr && std::strcmp (name, picture.name) == 0)
            return &picture;
    return nullptr;
}

} // namespace Kestrune::Resources
