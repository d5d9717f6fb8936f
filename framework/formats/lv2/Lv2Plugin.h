#pragma once

#include "framework/formats/HostedProcessor.h"
#include "framework/formats/lv2/Lv2Ports.h"

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <limits>

namespace Kestrune::Formats::Lv2
{
/** One LV2 instance: the host's ports, read at the start of each run, around the hosted
    processor. The UI in the same binary reaches it through instance access. */
class Lv2Plugin
{
public:
    Lv2Plugin (double sampleRate, int maxBlockSize, const LV2_URID_Map& map);

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t n) noexcept;
    /** A control port's value, as LV2 reads it: a switch is on for any value above zero. */
    void setFromPort (int hostIndex, float value) noexcept;
    /** Takes every control port the host changed since the last run, so that a state saved
        before the next run holds what the ports hold. Any thread; leaves what run() reads. */
    void takeChangedPorts() noexcept;
    /** Counts what the control ports hold now as read: a restored state is newer than them, and
        only the host's later changes override it. */
    void markPortsRead() noexcept;

    HostedProcessor hosted { juce::AudioProcessor::wrapperType_LV2 };
    const Ports ports { hosted.numParameters() };
    const double sampleRate;
    const int maxBlockSize;
    const LV2_URID stateKey, stringType;

private:
    /** Applies every control port whose value differs from the one last read. */
    void applyChangedPorts (bool markRead) noexcept;
    bool audioConnected() const noexcept;

    const float* inputs[Ports::maxAudio] = {};
    float* outputs[Ports::maxAudio] = {};
    const float* controls[BaseProcessor::maxParameters] = {};
    std::atomic<float> lastControls[BaseProcessor::maxParameters]; // NaN until a port's first value is read
    const float* enabled = nullptr;
    float* latency = nullptr;
    const float* freeWheeling = nullptr;
};

/** The entry points the binary exports. */
const LV2_Descriptor* pluginDescriptor();

} // namespace Kestrune::Formats::Lv2
