#include "product/Dsp/MorvaneDsp.h"

#include "framework/dsp/ScopedFlushDenormals.h"
#include "product/Processor/MorvaneParameterIndex.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

#if defined(__GNUC__) && defined(__x86_64__)
 #define MORVANE_X86_DISPATCH 1
 #define MORVANE_ALWAYS_INLINE __attribute__ ((always_inline)) inline
 #define MORVANE_INLINE_LAMBDA __attribute__ ((always_inline))
 // With one or two channels the channel loops vanish and their states become registers.
 #define MORVANE_UNROLL_CHANNELS _Pragma ("GCC unroll 2")
 #define MORVANE_TARGET_AVX2 __attribute__ ((target ("avx2,fma")))
 #define MORVANE_TARGET_AVX512 __attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2,fma")))
#else
 #define MORVANE_X86_DISPATCH 0
 #define MORVANE_ALWAYS_INLINE inline
 #define MORVANE_INLINE_LAMBDA
 #define MORVANE_UNROLL_CHANNELS
#endif

namespace Kestrune
{
namespace
{
bool cpuHasAvx2Fma() noexcept
{
#if MORVANE_X86_DISPATCH
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

bool cpuHasAvx512() noexcept
{
#if MORVANE_X86_DISPATCH
    return cpuHasAvx2Fma() && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
           && __builtin_cpu_supports ("avx512vl");
#else
    return false;
#endif
}
} // namespace

MorvaneDsp::MorvaneDsp() : dryDelay (std::make_unique<DSP::CircularBuffer>())
{
    latencySamples = latency;
    useAvx2 = cpuHasAvx2Fma();
    useAvx512 = cpuHasAvx512();
    setDefaultParameters();
}

MorvaneDsp::~MorvaneDsp() = default;

//==============================================================================
bool MorvaneDsp::isChangedPreparation (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) const noexcept
{
    // A NaN on either side compares unequal, so it counts as a change.
    return ! (newSampleRate == sampleRate) || newNumInputs != numInputs || newNumOutputs != numOutputs
           || newBlockSize != blockSize;
}

void MorvaneDsp::prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs)
{
    if (isChangedPreparation (newSampleRate, newBlockSize, newNumInputs, newNumOutputs))
    {
        blockSize = newBlockSize;
        sampleRate = newSampleRate;
        numInputs = newNumInputs;
        numOutputs = newNumOutputs;
        const int channels = std::min (newNumInputs, newNumOutputs);

        smoothingCoeff = 1.0 - std::exp (-1.0 / (0.05 * newSampleRate));
        transformers.prepare (newSampleRate);
        drive.prepare (newSampleRate, channels);
        DSP::CircularBuffer::realloc (dryDelay, channels, latency);
        tone.prepare (newSampleRate, transformers.coupling);
        meter.prepare (newSampleRate);
        setDefaultParameters();
    }

    reset();
}

void MorvaneDsp::reset() noexcept
{
    std::copy (std::begin (targets), std::end (targets), std::begin (smoothed));
    drive.reset();
    dryDelay->clear();
    transformers.reset();
    tone.reset();
    meter.reset();
}

void MorvaneDsp::setDefaultParameters()
{
    powerOn = true;
    targets[SmoothingSlots::powerMix] = 1.0;
    drive.setDefaults();
    tone.setDefaults();
}

void MorvaneDsp::parameterChanged (int index, float value)
{
    namespace P = MorvaneParameters;
    switch (index)
    {
        case P::power:
            powerOn = value > 0.5f;
            targets[SmoothingSlots::powerMix] = powerOn ? 1.0 : 0.0;
            break;
        case P::highPass: tone.setHighPass (value); break;
        case P::phase: tone.setPhase (value); break;
        case P::preGain: drive.setPreGain (value); break;
        case P::trim: tone.setTrim (value); break;
        case P::hfGain: tone.setHfGain (value); break;
        case P::preDrive: drive.setPreDrive (value); break;
        case P::hpFreq: tone.setHpFreq (value); break;
        default: break;
    }
}

double MorvaneDsp::getMeterValue (int index)
{
    if (index != 0 || ! powerOn)
        return 0.0;
    constexpr double floorLevel = 2.220446049250313e-16; // keeps the logarithm finite
    constexpr double rangeDb = 60.0;
    const double level = std::max (meter.reading(), floorLevel);
    return (double) (float) ((20.0 * std::log10 (level) + rangeDb) / rangeDb);
}

//==============================================================================
int MorvaneDsp::activeChannels() const noexcept
{
    return std::min (std::min (numInputs, numOutputs), (int32_t) maxChannels);
}

MORVANE_ALWAYS_INLINE void MorvaneDsp::smoothStep() noexcept
{
    glide (smoothed, targets, smoothingCoeff, 0, SmoothingSlots::count);
}

// The loop runs in three passes over up to decimateBehind samples. Each slot is smoothed once a
// sample in the pass that reads it, so every value is the same as when all were stepped together.
static_assert (SmoothingSlots::powerMix == 0 && SmoothingSlots::gainDivisor == 1 && SmoothingSlots::driveFactor == 2
                   && SmoothingSlots::shelfCoefficients == 3,
               "the two smoothing passes together step every slot once");

MORVANE_ALWAYS_INLINE void MorvaneDsp::glide (double* values, const double* targets, double coeff, int first, int end) noexcept
{
    for (int k = first; k < end; ++k)
        values[k] = (targets[k] - values[k]) * coeff + values[k];
}

MORVANE_ALWAYS_INLINE bool MorvaneDsp::isGliding (const double* values, const double* targets, double coeff) noexcept
{
    // A glide ends in rounding: once a step leaves every slot as it is, so does every step after
    // it. A block that starts there skips the steps and has exactly the values stepping gives.
    double next[SmoothingSlots::count];
    std::copy (values, values + SmoothingSlots::count, next);
    glide (next, targets, coeff, 0, SmoothingSlots::count);
    return ! std::equal (next, next + SmoothingSlots::count, values);
}

MORVANE_ALWAYS_INLINE double MorvaneDsp::guarded (double x) noexcept
{
    // A NaN, an infinity or a sample far beyond any real signal would lodge in the filter
    // states and mute the processed path for seconds or until the next preparation; it enters
    // as silence instead. NaN fails the comparison too.
    return std::abs (x) <= maxInputMagnitude ? x : 0.0;
}

namespace
{
/** How a loop lays out C channels (0: any count). Stereo runs side by side in the two lanes of
    a vector, so that each step of the recursive filters serves both channels; mono and other
    counts run one channel a group. */
template <int C>
struct ChannelLayout
{
    using Frame = std::conditional_t<C == 2, DSP::Double2, double>;
    static constexpr int width = C == 2 ? 2 : 1;
    static constexpr int slots = C > 0 ? C : maxEngineChannels;
    static constexpr int maxGroups = slots / width;
};
} // namespace

template <int L, int C, bool gliding, bool eightLanes, typename Sample>
MORVANE_ALWAYS_INLINE void MorvaneDsp::processOversampled (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    using namespace SmoothingSlots;
    using DSP::Oversampler;
    using Layout = ChannelLayout<C>;
    using Frame = typename Layout::Frame;
    constexpr int width = Layout::width;
    constexpr int slots = Layout::slots;
    const int channels = C > 0 ? C : activeChannels();
    const int groups = C > 0 ? Layout::maxGroups : channels;
    const auto inputTransformer = transformers.inputStep();
    const auto outputTransformer = transformers.outputStep();
    const double coeff = smoothingCoeff;

    // What the loop carries from one sample to the next is held in locals for the block: with
    // the channel count known, the recursions run in registers instead of through memory.
    double values[count];
    std::copy (std::begin (smoothed), std::end (smoothed), values);
    double level = meter.level;
    DSP::CircularBuffer::Cursor dry[slots];
    Oversampler::Channel over[slots];
    Transformers::State<Frame> trans[Layout::maxGroups];
    ToneStage::State<Frame> filters[Layout::maxGroups];
    MORVANE_UNROLL_CHANNELS
    for (int c = 0; c < channels; ++c)
    {
        dry[c] = dryDelay->cursor (c);
        over[c] = drive.oversampler.channel (c);
    }
    MORVANE_UNROLL_CHANNELS
    for (int g = 0; g < groups; ++g)
    {
        trans[g] = transformers.state<Frame> (g * width);
        filters[g] = tone.state<Frame> (g * width);
    }

    // A group's input frame; each sample also enters its channel's dry delay.
    const auto inputFrame = [&] (int g, int n, double* delayed) MORVANE_INLINE_LAMBDA {
        Frame x {};
        MORVANE_UNROLL_CHANNELS
        for (int j = 0; j < width; ++j)
        {
            const int c = g * width + j;
            const double sample = guarded ((double) inputs[c][n]);
            delayed[c] = dry[c].oldest();
            dry[c].push (sample);
            DSP::setLane (x, j, sample);
        }
        return inputTransformer (x, trans[g].inputCoupling, trans[g].inputFlux);
    };
    // A group's output frame into the outputs; returns its peak.
    const auto outputFrame = [&] (int g, int n, Frame decimated, Frame delayed) MORVANE_INLINE_LAMBDA {
        const Frame m = tone.process (filters[g], decimated, values);
        const Frame y = outputTransformer (m, trans[g].outputCoupling, trans[g].outputFlux);
        const Frame out = (y * drive.outputGain - delayed) * values[powerMix] + delayed;
        double peak = 0.0;
        MORVANE_UNROLL_CHANNELS
        for (int j = 0; j < width; ++j)
        {
            const double sample = DSP::lane (out, j);
            outputs[g * width + j][n] = (Sample) sample;
            peak = DSP::greaterOf (std::abs (sample), peak);
        }
        return peak;
    };

    if constexpr (L == 1)
    {
        // Without oversampling filters (both are delays) each sample runs through in one go.
        for (int n = 0; n < numSamples; ++n)
        {
            if constexpr (gliding)
                glide (values, targets, coeff, 0, count);
            const auto scale = DSP::broadcast4 (1.0 / values[gainDivisor]);
            const auto driveFactor = DSP::broadcast4 (values[SmoothingSlots::driveFactor]);
            double peak = 0.0;
            MORVANE_UNROLL_CHANNELS
            for (int g = 0; g < groups; ++g)
            {
                double delayed[slots];
                const Frame u = inputFrame (g, n, delayed);
                // One phase a channel: the group's channels share one vector through the shaper.
                DSP::Double4 phases {};
                int32_t marks[width];
                MORVANE_UNROLL_CHANNELS
                for (int j = 0; j < width; ++j)
                {
                    const int c = g * width + j;
                    phases[j] = drive.upsample<1> (over[c], DSP::lane (u, j))[0];
                    marks[j] = Oversampler::mark (over[c]);
                }
                const auto shaped = drive.shape (phases, scale, driveFactor);
                Frame decimated {}, delayedFrame {};
                MORVANE_UNROLL_CHANNELS
                for (int j = 0; j < width; ++j)
                {
                    const int c = g * width + j;
                    Oversampler::pushPhases<1> (over[c], shaped, j);
                    DSP::setLane (decimated, j, drive.decimate<1, eightLanes> (over[c], marks[j]));
                    DSP::setLane (delayedFrame, j, delayed[c]);
                }
                peak = DSP::greaterOf (outputFrame (g, n, decimated, delayedFrame), peak);
            }
            level = meter.follow (level, peak);
        }
    }
    else
    {
        // Three passes over chunks of up to decimateBehind samples, so that the decimator's
        // outputs do not wait for each other and its multiplies run at full speed.
        constexpr int chunk = Oversampler::decimateBehind;
        struct Chunk
        {
            int start, length;
            double delayed[chunk][slots];
            int32_t marks[slots][chunk];
            double decimated[chunk][slots];
        };

        // 1. Input, dry delay, input transformer, upsampling and the shaper; the phases go into
        //    the decimator's history.
        const auto inputPass = [&] (Chunk& k, int i) MORVANE_INLINE_LAMBDA {
            if constexpr (gliding)
                glide (values, targets, coeff, gainDivisor, shelfCoefficients);
            const auto scale = DSP::broadcast4 (1.0 / values[gainDivisor]);
            const auto driveFactor = DSP::broadcast4 (values[SmoothingSlots::driveFactor]);
            MORVANE_UNROLL_CHANNELS
            for (int g = 0; g < groups; ++g)
            {
                const Frame u = inputFrame (g, k.start + i, k.delayed[i]);
                if constexpr (L == 2 && width == 2)
                {
                    // Both channels' phases fill one vector, through the interpolator and the shaper.
                    const int c = g * width;
                    const auto phases = drive.upsamplePair (over[c], over[c + 1], DSP::lane (u, 0), DSP::lane (u, 1));
                    const auto shaped = drive.shape (phases, scale, driveFactor);
                    k.marks[c][i] = Oversampler::mark (over[c]);
                    k.marks[c + 1][i] = Oversampler::mark (over[c + 1]);
                    Oversampler::pushPhases<2> (over[c], shaped);
                    Oversampler::pushPhases<2> (over[c + 1], shaped, 2);
                }
                else
                {
                    MORVANE_UNROLL_CHANNELS
                    for (int j = 0; j < width; ++j)
                    {
                        const int c = g * width + j;
                        const auto phases = drive.upsample<L> (over[c], DSP::lane (u, j));
                        k.marks[c][i] = Oversampler::mark (over[c]);
                        Oversampler::pushPhases<L> (over[c], drive.shape (phases, scale, driveFactor));
                    }
                }
            }
        };

        // 2. Decimation: every output from its own window, none waiting for another.
        const auto decimatePass = [&] (Chunk& k) MORVANE_INLINE_LAMBDA {
            MORVANE_UNROLL_CHANNELS
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < k.length; ++i)
                    k.decimated[i][c] = drive.decimate<L, eightLanes> (over[c], k.marks[c][i]);
        };

        // 3. Tone stage, output transformer, power crossfade and meter.
        const auto outputPass = [&] (Chunk& k, int i) MORVANE_INLINE_LAMBDA {
            if constexpr (gliding)
            {
                glide (values, targets, coeff, powerMix, gainDivisor);
                glide (values, targets, coeff, shelfCoefficients, count);
            }
            double peak = 0.0;
            MORVANE_UNROLL_CHANNELS
            for (int g = 0; g < groups; ++g)
            {
                const Frame in = DSP::loadFrame<Frame> (k.decimated[i] + g * width);
                const Frame dryFrame = DSP::loadFrame<Frame> (k.delayed[i] + g * width);
                peak = DSP::greaterOf (outputFrame (g, k.start + i, in, dryFrame), peak);
            }
            level = meter.follow (level, peak);
        };

        Chunk chunks[2];
        if constexpr (L == 2)
        {
            // At 2x the input pass is light, and the output pass's recursions (each waiting on
            // its own previous sample) would bound each chunk; the output pass of each chunk
            // runs beside the input pass of the next, so that they overlap. The two step
            // different smoothed values, and the next chunk's inputs are not yet outputs. At 4x
            // the multipliers are full already and the staggering costs more than it gains.
            Chunk* now = &chunks[0];
            Chunk* next = &chunks[1];
            now->start = 0;
            now->length = std::min (chunk, numSamples);
            for (int i = 0; i < now->length; ++i)
                inputPass (*now, i);
            decimatePass (*now);
            for (;;)
            {
                next->start = now->start + now->length;
                next->length = std::min (chunk, numSamples - next->start);
                if (next->length <= 0)
                    break;
                for (int i = 0; i < now->length; ++i) // a whole chunk, since another follows
                {
                    if (i < next->length)
                        inputPass (*next, i);
                    outputPass (*now, i);
                }
                decimatePass (*next);
                std::swap (now, next);
            }
            for (int i = 0; i < now->length; ++i)
                outputPass (*now, i);
        }
        else
        {
            Chunk& k = chunks[0];
            for (k.start = 0; k.start < numSamples; k.start += chunk)
            {
                k.length = std::min (chunk, numSamples - k.start);
                for (int i = 0; i < k.length; ++i)
                    inputPass (k, i);
                decimatePass (k);
                for (int i = 0; i < k.length; ++i)
                    outputPass (k, i);
            }
        }
    }

    std::copy (std::begin (values), std::end (values), std::begin (smoothed));
    meter.level = level;
    MORVANE_UNROLL_CHANNELS
    for (int c = 0; c < channels; ++c)
    {
        dryDelay->keep (c, dry[c]);
        drive.oversampler.keep (c, over[c]);
    }
    MORVANE_UNROLL_CHANNELS
    for (int g = 0; g < groups; ++g)
    {
        transformers.keep (g * width, trans[g]);
        tone.keep (g * width, filters[g]);
    }
}

template <int L, bool eightLanes, typename Sample>
MORVANE_ALWAYS_INLINE void MorvaneDsp::processChannels (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    // Mono and stereo, what hosts give, get loops of their own with every state in registers,
    // and blocks whose parameters have come to rest a loop without the glide.
    const bool gliding = isGliding (smoothed, targets, smoothingCoeff);
    switch (activeChannels())
    {
        case 1:
            gliding ? processOversampled<L, 1, true, eightLanes> (numSamples, inputs, outputs)
                    : processOversampled<L, 1, false, eightLanes> (numSamples, inputs, outputs);
            break;
        case 2:
            gliding ? processOversampled<L, 2, true, eightLanes> (numSamples, inputs, outputs)
                    : processOversampled<L, 2, false, eightLanes> (numSamples, inputs, outputs);
            break;
        default: processOversampled<L, 0, true, eightLanes> (numSamples, inputs, outputs); break;
    }
}

template <bool eightLanes, typename Sample>
MORVANE_ALWAYS_INLINE void MorvaneDsp::processAtFactor (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    switch (drive.oversampler.factor())
    {
        case 4: processChannels<4, eightLanes> (numSamples, inputs, outputs); break;
        case 2: processChannels<2, eightLanes> (numSamples, inputs, outputs); break;
        default: processChannels<1, eightLanes> (numSamples, inputs, outputs); break;
    }
}

template <typename Sample>
void MorvaneDsp::process (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    if (numSamples < 1)
        return;

    if (activeChannels() < 1)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            smoothStep();
            meter.track (0.0);
        }
        meter.publish();
        return;
    }

    DSP::ScopedFlushDenormals noDenormals;
#if MORVANE_X86_DISPATCH
    if (useAvx2 && useAvx512)
        processWide (numSamples, inputs, outputs);
    else if (useAvx2)
        processVectorised (numSamples, inputs, outputs);
    else
#endif
        processAtFactor<false> (numSamples, inputs, outputs);
    meter.publish();
}

#if MORVANE_X86_DISPATCH
template <typename Sample>
MORVANE_TARGET_AVX2 void MorvaneDsp::processVectorised (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    processAtFactor<false> (numSamples, inputs, outputs);
}

template <typename Sample>
MORVANE_TARGET_AVX512 void MorvaneDsp::processWide (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    processAtFactor<true> (numSamples, inputs, outputs);
}
#endif

void MorvaneDsp::processFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    process (numSamples, inputs, outputs);
}

void MorvaneDsp::processDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    process (numSamples, inputs, outputs);
}

//==============================================================================
template <typename Sample>
void MorvaneDsp::processBypassed (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    const int channels = dryDelay->numChannels;
    for (int n = 0; n < numSamples; ++n)
        for (int c = 0; c < channels; ++c)
        {
            const double x = (double) inputs[c][n];
            const double delayed = dryDelay->oldest (c);
            dryDelay->push (c, x);
            outputs[c][n] = (Sample) delayed;
        }
}

void MorvaneDsp::processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    processBypassed (numSamples, inputs, outputs);
}

void MorvaneDsp::processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    processBypassed (numSamples, inputs, outputs);
}

} // namespace Kestrune
