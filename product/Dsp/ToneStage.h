#pragma once

#include "framework/dsp/Biquad.h"
#include "framework/dsp/Glide.h"
#include "framework/dsp/ParameterRoutes.h"
#include "framework/dsp/Stage.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Processor/MorvaneParameters.h"

namespace Kestrune
{
/** The channel's tone: a band limit (the coupling high-pass and a 39.5 kHz low-pass in one
    biquad), the passive HF shelf, which also carries the output trim and the polarity, and the
    switchable high-pass (40..320 Hz), crossfaded in and out by its switch. The shelf, the
    high-pass and its mix glide to new settings. */
class ToneStage
{
public:
    /** Designs the band limit around the transformers' coupling high-pass. */
    void prepare (const DSP::StageSetup& setup) noexcept;
    void reset() noexcept;

    /** The high-pass switch: on from one half up. */
    void setHighPass (double value) noexcept;
    /** The polarity: only a full 1 inverts. */
    void setPhase (double value) noexcept;
    /** The output trim in dB. */
    void setTrim (double trimDb) noexcept;
    /** The SHELF potentiometer's position, 0..1 (0.5 is flat). */
    void setHfGain (double position) noexcept;
    /** The high-pass corner in Hz; 0 is off. */
    void setHpFreq (double frequency) noexcept;

    /** The parameters the stage reads. */
    static constexpr DSP::ParameterRoute<ToneStage> parameters[] = {
        { MorvaneParameters::highPass, &ToneStage::setHighPass }, { MorvaneParameters::phase, &ToneStage::setPhase },
        { MorvaneParameters::trim, &ToneStage::setTrim },         { MorvaneParameters::hfGain, &ToneStage::setHfGain },
        { MorvaneParameters::hpFreq, &ToneStage::setHpFreq },
    };

    /** Glided values, by slot: the shelf's and the high-pass's coefficients (in the biquad
        layout b0, b1, a1, b2, a2) and the high-pass's mix. */
    enum Slot
    {
        shelf = 0,
        highPassMix = shelf + DSP::biquad::numCoefficients,
        highPass,
        numSlots = highPass + DSP::biquad::numCoefficients
    };

    /** The stage sample by sample, its filter states and glide in locals while the kernel
        lives. */
    template <typename Frame, bool gliding>
    class Kernel
    {
    public:
        KESTRUNE_VECTOR_INLINE explicit Kernel (ToneStage& owner) noexcept : owner (owner), glide (owner.glide.local())
        {
            for (int k = 0; k < 2; ++k)
            {
                band[k] = DSP::loadFrame<Frame> (owner.bandLimitState[k]);
                shelfState[k] = DSP::loadFrame<Frame> (owner.shelfState[k]);
                highPassState[k] = DSP::loadFrame<Frame> (owner.highPassState[k]);
            }
        }

        KESTRUNE_VECTOR_INLINE ~Kernel()
        {
            for (int k = 0; k < 2; ++k)
            {
                DSP::storeFrame (owner.bandLimitState[k], band[k]);
                DSP::storeFrame (owner.shelfState[k], shelfState[k]);
                DSP::storeFrame (owner.highPassState[k], highPassState[k]);
            }
            owner.glide.keep (glide);
        }

        Kernel (const Kernel&) = delete;
        Kernel& operator= (const Kernel&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, int) noexcept
        {
            namespace bq = DSP::biquad;
            if constexpr (gliding)
                glide.step();
            const Frame y1 = bq::process (owner.bandLimit, band, x);
            const Frame y2 = bq::process (glide.values + shelf, shelfState, y1);
            const Frame y3 = bq::process (glide.values + highPass, highPassState, y2);
            return (y3 - y2) * glide.values[highPassMix] + y2;
        }

    private:
        ToneStage& owner;
        DSP::Glide<numSlots>::Local glide;
        Frame band[2], shelfState[2], highPassState[2];
    };

    template <int L, typename Frame, bool gliding, typename Chunk>
    KESTRUNE_VECTOR_INLINE Kernel<Frame, gliding> kernel (Chunk&) noexcept
    {
        return Kernel<Frame, gliding> (*this);
    }

    KESTRUNE_VECTOR_INLINE bool isGliding() const noexcept { return glide.isMoving(); }

    /** Moves the glide on as this many samples would, for blocks without channels. */
    void skip (int numSamples) noexcept { glide.advance (numSamples); }

private:
    void updateShelf() noexcept;
    void designHighPass (double frequency) noexcept;

    DSP::Glide<numSlots> glide;
    double sampleRate = 0.0;
    bool phaseInvert = false;
    double trimDb = 0.0;
    double shelfPosition = 0.5;
    double bandLimit[DSP::biquad::numCoefficients] = {};
    // Filter states by state index, then channel: neighbouring channels lie side by side.
    double bandLimitState[2][maxEngineChannels] = {};
    double shelfState[2][maxEngineChannels] = {};
    double highPassState[2][maxEngineChannels] = {};
};

} // namespace Kestrune
