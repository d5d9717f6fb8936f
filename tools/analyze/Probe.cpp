/*
 * Wraps a newly created plugin instance, applies a factory preset and then the settings, and only
 * then prepares it, so preparation sees the final parameter state. run streams a mono signal
 * through one reused stereo buffer and keeps the processor's state across blocks and calls.
 */
#include "tools/analyze/Probe.h"

#include "framework/base_processor/PluginInstance.h"

#include <cmath>

namespace Kestrune::Analyze
{
Probe::Probe (double sampleRate, int preset, const std::vector<Setting>& settings)
    : plugin (createPluginInstance()), rate (sampleRate)
{
    jassert (plugin != nullptr);
    // A negative preset leaves the instance at its parameter defaults.
    if (preset >= 0)
        plugin->loadFactoryPreset (preset);
    for (const auto& s : settings)
        if (auto* p = plugin->parameterState.getParameter (s.id))
            p->setValueNotifyingHost (s.value);
    const auto refused = prepareAsHost (*plugin, { 2, sampleRate, blockSize });
    jassert (refused.isEmpty());
    juce::ignoreUnused (refused);
}

std::vector<double> Probe::run (const std::vector<double>& input)
{
    std::vector<double> output (input.size());
    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        // The last block may be short: 1200 samples gives blocks of 512, 512 and 176.
        const int n = (int) std::min<size_t> (blockSize, input.size() - start);
        // avoidReallocating is true, so shrinking to the short final block keeps the existing
        // storage.
        block.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, input[start + (size_t) i]);
        plugin->processBlock (block, midi);
        for (int i = 0; i < n; ++i)
            output[start + (size_t) i] = block.getSample (0, i);
    }
    return output;
}

std::vector<double> sine (double frequency, double amplitude, double seconds, double sampleRate)
{
    // The length is rounded to whole samples: 0.5 s at 44.1 kHz gives 22050. The phase starts at
    // zero.
    std::vector<double> x ((size_t) std::llround (seconds * sampleRate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * std::sin (2.0 * 3.14159265358979323846 * frequency * (double) i / sampleRate);
    return x;
}

} // namespace Kestrune::Analyze
