#pragma once

#include "framework/ProductInfo.h"
#include "framework/formats/HostedProcessor.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Kestrune::Formats::Lv2
{
/** The port layout the plug-in, its UI and its Turtle description share: audio in and out (as
    many channels as the product takes, mono or stereo), one control input per parameter of the
    first release in host order, the host-bypass switch, the latency, one control input per
    parameter added since (ProductInfo::firstReleaseParameters) up to those the free-wheeling
    port came with (ProductInfo::parametersBeforeFreeWheeling), the free-wheeling port, then the
    parameters added after it: no port index ever moves. */
struct Ports
{
    static constexpr uint32_t maxAudio = HostedProcessor::channelCapacity;

    explicit Ports (int numParameters, int numBeforeBypass = productInfo().firstReleaseParameters,
                    int numBeforeFreeWheeling = productInfo().parametersBeforeFreeWheeling) noexcept
        : numParameters (numParameters), numBeforeBypass (juce::jlimit (0, numParameters, numBeforeBypass)),
          numBeforeFreeWheeling (numBeforeFreeWheeling <= 0
                                     ? numParameters
                                     : juce::jlimit (this->numBeforeBypass, numParameters, numBeforeFreeWheeling))
    {}

    const int numParameters;
    const int numBeforeBypass;
    const int numBeforeFreeWheeling;
    uint32_t numAudio = (uint32_t) HostedProcessor::maxChannels();

    uint32_t audioInput (uint32_t channel) const noexcept { return channel; }
    uint32_t audioOutput (uint32_t channel) const noexcept { return numAudio + channel; }
    uint32_t firstControl() const noexcept { return 2 * numAudio; }
    uint32_t control (int hostIndex) const noexcept
    {
        if (hostIndex < numBeforeBypass)
            return firstControl() + (uint32_t) hostIndex;
        if (hostIndex < numBeforeFreeWheeling)
            return latency() + 1 + (uint32_t) (hostIndex - numBeforeBypass);
        return freeWheeling() + 1 + (uint32_t) (hostIndex - numBeforeFreeWheeling);
    }
    uint32_t enabled() const noexcept { return firstControl() + (uint32_t) numBeforeBypass; }
    uint32_t latency() const noexcept { return enabled() + 1; }
    uint32_t freeWheeling() const noexcept { return latency() + 1 + (uint32_t) (numBeforeFreeWheeling - numBeforeBypass); }
    uint32_t count() const noexcept { return freeWheeling() + 1 + (uint32_t) (numParameters - numBeforeFreeWheeling); }
    /** The parameter a port carries, or -1. */
    int parameterOf (uint32_t port) const noexcept
    {
        if (port >= firstControl() && port < enabled())
            return (int) (port - firstControl());
        if (port > latency() && port < freeWheeling())
            return numBeforeBypass + (int) (port - latency() - 1);
        if (port > freeWheeling() && port < count())
            return numBeforeFreeWheeling + (int) (port - freeWheeling() - 1);
        return -1;
    }
};

/** A port symbol from a parameter's id: lower case, '_' for anything but letters and digits
    ("Pre Gain" is "pre_gain"). */
inline juce::String portSymbol (const juce::String& id)
{
    juce::String symbol;
    for (auto c : id.toLowerCase())
        symbol << (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128 ? juce::String::charToString (c)
                                                                            : juce::String ("_"));
    if (symbol.isEmpty() || juce::CharacterFunctions::isDigit (symbol[0]))
        symbol = "p_" + symbol;
    return symbol;
}

/** The URIs of the plug-in's parts. */
inline juce::String pluginUri()
{
    return productInfo().lv2Uri;
}
inline juce::String uiUri()
{
    return pluginUri() + ":UI";
}
/** The state key: the chunk as text, as earlier versions of the plug-in stored it. */
inline juce::String stateKeyUri()
{
    return pluginUri() + ":StateString";
}

} // namespace Kestrune::Formats::Lv2
