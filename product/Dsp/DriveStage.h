#pragma once

#include "framework/dsp/ChebyWaveshaper.h"
#include "framework/dsp/Oversampler.h"
#include "product/Dsp/SmoothingSlots.h"

namespace Kestrune
{
/** The preamplifier's drive: the input scaled by GAIN and CRANK into a Chebyshev polynomial
    waveshaper (clamped where it stops rising), run oversampled so that its harmonics do not fold
    back into the audio band.

    The stage writes the smoothing targets of gain divisor and drive factor; the frame's loop
    calls upsample and shape for every sample, pushes the phases, and decimates a block behind. */
class DriveStage
{
public:
    /** `targets`: the frame's smoothing targets, indexed by SmoothingSlots. */
    explicit DriveStage (double* targets) noexcept : targets (targets) {}

    void prepare (double sampleRate, int numChannels);
    void reset() noexcept { oversampler.reset(); }

    void setDefaults() noexcept;
    /** GAIN 18..78 dB, relative to 48 dB. */
    void setPreGain (float value) noexcept;
    /** CRANK x1..x5. */
    void setPreDrive (float value) noexcept;

    template <int L>
    KESTRUNE_VECTOR_INLINE DSP::Double4 upsample (DSP::Oversampler::Channel& ch, double x) const noexcept
    {
        return oversampler.upsample<L> (ch, x * shaperInputGain);
    }

    /** Two channels at 2x: {a phase 0, a phase 1, b phase 0, b phase 1}. */
    KESTRUNE_VECTOR_INLINE DSP::Double4 upsamplePair (DSP::Oversampler::Channel& a, DSP::Oversampler::Channel& b, double xa, double xb) const noexcept
    {
        return oversampler.upsamplePair (a, b, xa * shaperInputGain, xb * shaperInputGain);
    }

    KESTRUNE_VECTOR_INLINE DSP::Double4 shape (DSP::Double4 phases, DSP::Double4 scale, DSP::Double4 drive) const noexcept
    {
        return DSP::evaluateClampedShaper (shaperCoeffs, shaperMin, shaperMax, phases * scale * drive);
    }

    template <int L, bool eightLanes>
    KESTRUNE_VECTOR_INLINE double decimate (const DSP::Oversampler::Channel& ch, int32_t mark) const noexcept
    {
        return oversampler.decimate<L, eightLanes> (ch, mark);
    }

    DSP::Oversampler oversampler;
    double shaperCoeffs[8] = {};
    double shaperMin = 0.0;
    double shaperMax = 0.0;
    double shaperInputGain = 0.0;
    double outputGain = 0.0;

private:
    double* targets;
};

} // namespace Kestrune
