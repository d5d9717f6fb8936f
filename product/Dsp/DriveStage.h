#pragma once

#include "framework/dsp/AntiderivativeShaper.h"
#include "framework/dsp/ChebyWaveshaper.h"
#include "framework/dsp/Glide.h"
#include "framework/dsp/HalfbandCascade.h"
#include "framework/dsp/Oversampler.h"
#include "framework/dsp/ParameterRoutes.h"
#include "framework/dsp/Stage.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Dsp/QualityModes.h"
#include "product/Processor/MorvaneParameters.h"

#include <type_traits>

namespace Kestrune
{
/** The preamplifier's drive: the input scaled by GAIN and CRANK into a Chebyshev polynomial
    waveshaper (clamped where it stops rising), run oversampled so that its harmonics do not fold
    back into the audio band. At Standard quality the polyphase oversampler runs at 4x, 2x or 1x
    by the rate, and the output is exactly `latency` samples late at every factor; Eco and High
    run a half-band cascade instead, each with its own constant latency (`latencyOf`). */
class DriveStage
{
public:
    static constexpr int latency = DSP::Oversampler::decimateBehind;
    /** The kernels' factor for the cascaded qualities: not a factor but a path of its own, where
        the upsampler only collects the chunk and the decimation runs the whole cascade. */
    static constexpr int cascaded = 0;
    /** The GAIN at which the drive is unity with CRANK at x1. */
    static constexpr double referenceGainDb = 48.0;
    /** What the drive glides for GAIN: the divisor of its gain relative to the reference. */
    static double gainDivisorFor (double gainDb) noexcept;

    void prepare (const DSP::StageSetup& setup);
    void reset() noexcept;

    /** Runs at this quality from the next chunk on, its path's filters starting clear; between
        blocks, never while a chunk is in hand. */
    void useQuality (Quality q) noexcept;
    Quality quality() const noexcept { return mode; }
    /** A quality's latency at the prepared rate, in samples. */
    int latencyOf (Quality q) const noexcept;
    /** The kernels' factor: the oversampler's at Standard, otherwise `cascaded`. */
    int path() const noexcept { return mode == Quality::standard ? oversampler.factor() : cascaded; }

    /** GAIN in dB (18..78), relative to 48 dB. */
    void setPreGain (double gainDb) noexcept;
    /** CRANK, the factor into the shaper (1..5). */
    void setPreDrive (double factor) noexcept;

    /** The parameters the stage reads. */
    static constexpr DSP::ParameterRoute<DriveStage> parameters[] = {
        { MorvaneParameters::preGain, &DriveStage::setPreGain },
        { MorvaneParameters::preDrive, &DriveStage::setPreDrive },
    };

    /** Glided values, by slot. */
    enum Slot
    {
        gainDivisor,
        driveFactor,
        numSlots
    };

    /** The front half, sample by sample: each frame upsampled, scaled and shaped, its phases
        into the decimator's history; the frame itself passes on unchanged. At 1x both filters are
        delays and the kernel is the whole stage: it gives the output at once, and there is
        nothing left to decimate. The oversampler's histories and the glide are in locals while
        the kernel lives. `gliding`: whether the glide steps (a step at rest changes nothing, so
        a chain may step every stage while any of them glides). */
    template <int L, typename Frame, bool gliding>
    class Upsampler
    {
    public:
        static constexpr int width = DSP::lanesOf<Frame>;

        KESTRUNE_VECTOR_INLINE explicit Upsampler (DriveStage& owner) noexcept : owner (owner), glide (owner.glide.local())
        {
            takeGlidedValues();
            for (int j = 0; j < width; ++j)
                over[j] = owner.oversampler.channel (j);
        }

        KESTRUNE_VECTOR_INLINE ~Upsampler()
        {
            for (int j = 0; j < width; ++j)
                owner.oversampler.keep (j, over[j]);
            owner.glide.keep (glide);
        }

        Upsampler (const Upsampler&) = delete;
        Upsampler& operator= (const Upsampler&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, int i) noexcept
        {
            using DSP::Oversampler;
            if constexpr (gliding)
            {
                glide.step();
                takeGlidedValues();
            }
            const double gain = owner.shaperInputGain;
            if constexpr (L == cascaded)
            {
                // The whole chunk first, scaled at the base rate; the decimation runs the rest.
                const double scaled = gain / glide.values[gainDivisor] * glide.values[driveFactor];
                for (int j = 0; j < width; ++j)
                    owner.cascadeInput[j][i] = DSP::lane (x, j) * scaled;
                return x;
            }
            else if constexpr (L == 1)
            {
                // Both filters are delays: one phase a channel, the channels share one vector
                // through the shaper.
                DSP::Double4 phases {};
                for (int j = 0; j < width; ++j)
                {
                    phases[j] = owner.oversampler.template upsample<1> (over[j], DSP::lane (x, j) * gain)[0];
                    owner.marks[j][i] = Oversampler::mark (over[j]);
                }
                const auto shaped = owner.shape (phases, scale, drive);
                Frame y {};
                for (int j = 0; j < width; ++j)
                {
                    Oversampler::pushPhases<1> (over[j], shaped, j);
                    DSP::setLane (y, j, owner.oversampler.template decimate<1> (over[j], owner.marks[j][i]));
                }
                return y;
            }
            else if constexpr (L == 2 && width == 2)
            {
                // Both channels' phases fill one vector, through the interpolator and the shaper:
                // stereo at 96 kHz runs 1.16 times as fast as with a vector a channel.
                const auto phases =
                    owner.oversampler.upsamplePair (over[0], over[1], DSP::lane (x, 0) * gain, DSP::lane (x, 1) * gain);
                const auto shaped = owner.shape (phases, scale, drive);
                owner.marks[0][i] = Oversampler::mark (over[0]);
                owner.marks[1][i] = Oversampler::mark (over[1]);
                Oversampler::pushPhases<2> (over[0], shaped);
                Oversampler::pushPhases<2> (over[1], shaped, 2);
            }
            else
            {
                for (int j = 0; j < width; ++j)
                {
                    const auto phases = owner.oversampler.template upsample<L> (over[j], DSP::lane (x, j) * gain);
                    owner.marks[j][i] = Oversampler::mark (over[j]);
                    Oversampler::pushPhases<L> (over[j], owner.shape (phases, scale, drive));
                }
            }
            return x;
        }

    private:
        KESTRUNE_VECTOR_INLINE void takeGlidedValues() noexcept
        {
            scale = DSP::broadcast4 (1.0 / glide.values[gainDivisor]);
            drive = DSP::broadcast4 (glide.values[driveFactor]);
        }

        DriveStage& owner;
        DSP::Double4 scale, drive;
        DSP::Oversampler::Channel over[width];
        DSP::Glide<numSlots>::Local glide;
    };

    template <int L, typename Frame, bool gliding, typename Chunk>
    KESTRUNE_VECTOR_INLINE Upsampler<L, Frame, gliding> kernel (Chunk&) noexcept
    {
        return Upsampler<L, Frame, gliding> (*this);
    }

    /** The back half, once the chunk's frames have been through the upsampler: the decimation,
        every output from its own window, none waiting for another, so that the decimator's
        multiplies run at full speed. `eightLanes`: the AVX-512 build, which sums in eight lanes. */
    template <int L, bool eightLanes, typename Frame>
    KESTRUNE_VECTOR_INLINE void decimate (Frame* x, int length) noexcept
    {
        static_assert (L != 1, "at 1x the upsampler gives the output itself");
        if constexpr (L == cascaded)
        {
            // Eight lanes where AVX-512 makes them one register; four elsewhere, where eight
            // would spill.
            using Vector = std::conditional_t<eightLanes, DSP::Double8, DSP::Double4>;
            auto& cascade = mode == Quality::high ? high : eco;
            for (int j = 0; j < DSP::lanesOf<Frame>; ++j)
            {
                double out[chunkLength];
                const auto shape = [this, j] (double* v, int n) KESTRUNE_VECTOR_INLINE_LAMBDA { shapeTopRate<Vector> (v, n, j); };
                cascade.template process<Vector> (j, cascadeInput[j], length, out, shape);
                for (int i = 0; i < length; ++i)
                    DSP::setLane (x[i], j, out[i]);
            }
            return;
        }
        for (int j = 0; j < DSP::lanesOf<Frame>; ++j)
        {
            const auto over = oversampler.channel (j);
            for (int i = 0; i < length; ++i)
                DSP::setLane (x[i], j, oversampler.decimate<L, eightLanes> (over, marks[j][i]));
        }
    }

    /** Standard's oversampling factor at the prepared rate. */
    int factor() const noexcept { return oversampler.factor(); }

    KESTRUNE_VECTOR_INLINE bool isGliding() const noexcept { return glide.isMoving(); }

    /** Moves the glide on as this many samples would, for blocks without channels. */
    void skip (int numSamples) noexcept { glide.advance (numSamples); }

private:
    DSP::Glide<numSlots> glide;
    DSP::Oversampler oversampler;
    double shaperCoeffs[8] = {};
    double shaperMin = 0.0;
    double shaperMax = 0.0;
    double shaperInputGain = 0.0;
    /** Where each sample's decimator window stood, from the upsampler to the decimation. */
    int32_t marks[maxEngineChannels][chunkLength] = {};

    // Eco and High.
    Quality mode = Quality::standard;
    DSP::HalfbandCascade eco, high;
    DSP::AntiderivativeShaper antiderivative;
    double lastShaperInput[maxEngineChannels] = {};
    double cascadeInput[maxEngineChannels][chunkLength] = {};

    static_assert (chunkLength <= DSP::Oversampler::decimateBehind, "the decimator runs at most a chunk behind");

    KESTRUNE_VECTOR_INLINE DSP::Double4 shape (DSP::Double4 phases, DSP::Double4 scale, DSP::Double4 drive) const noexcept
    {
        return DSP::evaluateClampedShaper (shaperCoeffs, shaperMin, shaperMax, phases * scale * drive);
    }

    /** The shaper over a chunk at the cascade's top rate, in place: High with its antiderivative
        anti-aliasing, Eco as it is. The buffer has room for whole vectors of eight. */
    template <typename Vector>
    KESTRUNE_VECTOR_INLINE void shapeTopRate (double* v, int n, int channel) noexcept
    {
        if (mode == Quality::high)
            antiderivative.process<Vector> (v, n, lastShaperInput[channel]);
        else
            DSP::shapeClampedInPlace<Vector> (shaperCoeffs, shaperMin, shaperMax, v, n);
    }
};

} // namespace Kestrune
