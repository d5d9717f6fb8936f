#pragma once

#include "framework/dsp/HalfbandCascade.h"

namespace Kestrune
{
/** QUALITY: how cleanly the drive runs, by the oversampling around its waveshaper. Standard is
    the channel's own polyphase oversampling; Eco and High run a cascade of half-band filters. */
enum class Quality
{
    eco,
    standard,
    high
};

/** Eco: Standard's factor (four times the rate below 50 kHz, twice below 100 kHz, none above)
    with short filters that keep 17.5 kHz flat and 55 dB of stop band: a fifth of Standard's
    filtering. */
inline DSP::HalfbandCascade::Design ecoDesign (double sampleRate) noexcept
{
    return { sampleRate < 50000.0 ? 2 : sampleRate < 100000.0 ? 1 : 0, 17500.0, 55.0, 0.4 };
}

/** High: up to 16 times the rate (to 700-800 kHz from any base rate below 200 kHz), 20 kHz flat
    and 100 dB of stop band in every filter, and the shaper's antiderivative anti-aliasing on top. */
inline DSP::HalfbandCascade::Design highDesign (double sampleRate) noexcept
{
    const int stages = sampleRate < 50000.0 ? 4 : sampleRate < 100000.0 ? 3 : sampleRate < 200000.0 ? 2 : 1;
    return { stages, 20000.0, 100.0, 0.4535 };
}

} // namespace Kestrune
