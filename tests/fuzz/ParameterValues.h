#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace Kestrune::Fuzzing
{
/** Every parameter's normalised value, in parameter order. */
inline std::vector<float> values (juce::AudioProcessor& processor)
{
    std::vector<float> v;
    for (auto* p : processor.getParameters())
        v.push_back (p->getValue());
    return v;
}

} // namespace Kestrune::Fuzzing
