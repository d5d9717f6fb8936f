#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Kestrune::Render
{
/** What an input file's header says and what its bytes really hold, read from its chunks before
    any decoder sees it: a damaged header must neither make up audio nor reach the decoder. */
struct InputLayout
{
    enum class Container
    {
        wav,
        aiff
    };

    Container container = Container::wav;
    int channels = 0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    double sampleRate = 0.0;
    juce::int64 framesDeclared = 0; // what the header claims
    juce::int64 framesHeld = 0;     // whole frames the file's bytes hold, at most the claim
};

struct ProbeResult
{
    std::optional<InputLayout> layout;
    juce::String error; // why there is no layout
};

/** Reads the chunks of a RIFF/RF64 WAV or an AIFF/AIFC file. Refused, with a reason: another
    kind of file, a format or sound-data chunk missing, cut off or in the wrong order, and sample
    formats that do not decode exactly (PCM of 8, 16, 24 or 32 bits and 32-bit float do). */
ProbeResult probeInput (juce::InputStream& in);

} // namespace Kestrune::Render
