#pragma once

#include "framework/dsp/Simd.h"

#include <vector>

namespace Kestrune::DSP
{
/** Oversampling by 2^stages through a cascade of linear-phase half-band filters, around a
    nonlinear stage that runs at the top rate, a chunk at a time.

    Each stage doubles the rate with a Kaiser-windowed half-band filter: every other output is
    the input itself, delayed, and the rest come from the filter's nonzero taps, so a stage costs
    half its length per output. The first stage has the narrow transition (from the passband to
    the rate less the passband, where content would fold back into it); the later ones have wide
    transitions and few taps. Up and down use the same filters, and the cascade's total delay is
    padded at the top rate to a whole number of base-rate samples.

    Each stage writes straight into the next one's history: going up, the two phases interleaved
    into the next stage's input; at the top, into the padding delay, where the shaper works in
    place; coming down, split into the even and odd samples the next stage reads. The filters run
    eight outputs to a vector and four vectors at a time, every tap into registers. Loops run in
    whole vectors: past a chunk's end they compute stale samples that nothing reads.

    prepare() designs and allocates; process() neither allocates nor locks. */
class HalfbandCascade
{
public:
    static constexpr int maxStages = 4;
    static constexpr int maxChunk = 32;
    static constexpr int maxSideTaps = 96;
    static constexpr int maxChannels = 2;
    /** The most samples a chunk has at the top rate, and at the input of the last stage. */
    static constexpr int maxTop = maxChunk << maxStages;
    static constexpr int maxStageInput = maxTop / 2;

    /** What a cascade is designed for. */
    struct Design
    {
        int stages;              // 0 (no oversampling) to maxStages
        double passbandHz;       // kept flat, and kept free of folded content
        double attenuationDb;    // of every stage's stop band
        double passbandFraction; // the passband's highest share of the base rate, below half
    };

    void prepare (double sampleRate, int numChannels, const Design& design);
    void reset() noexcept;

    int factor() const noexcept { return 1 << numStages; }
    int stages() const noexcept { return numStages; }
    /** The delay from input to output in base-rate samples, nonlinear stage aside. */
    int latency() const noexcept { return baseLatency; }

    /** One channel's chunk of `n` base-rate samples (n <= maxChunk): upsampled into the top
        rate, `shape (samples, count)` applied there in place (the buffer has room for whole
        vectors of eight), and decimated into `out` (room for maxChunk). `Vector` is what the loops
        work in: Double8 where AVX-512 makes it one register, Double4 otherwise. */
    template <typename Vector, typename Shape>
    KESTRUNE_VECTOR_INLINE void process (int channel, const double* in, int n, double* out, Shape&& shape) noexcept
    {
        double* line = topLine (channel);
        double* top = line + padding;
        // Without stages the chunk goes straight to the shaper and back out.
        double* first = numStages > 0 ? input (channel, 0) : top;
        for (int i = 0; i < n; ++i)
            first[i] = in[i];
        for (int s = 0; s < numStages; ++s)
        {
            const int count = n << s;
            upStage<Vector> (filters[s], input (channel, s), count, s + 1 < numStages ? input (channel, s + 1) : top);
            keepTail (input (channel, s), count, filters[s].sideTaps);
        }
        const int topCount = n << numStages;
        shape (top, topCount);

        if (numStages > 0)
            split<Vector> (line, topCount, even (channel, numStages - 1), odd (channel, numStages - 1));
        for (int s = numStages - 1; s >= 0; --s)
        {
            const int count = n << s;
            double* ve = even (channel, s);
            double* vo = odd (channel, s);
            if (s > 0)
                downStage<Vector> (filters[s], ve, vo, count, even (channel, s - 1), odd (channel, s - 1));
            else
                downStage<Vector> (filters[s], ve, vo, count, out, nullptr);
            keepTail (ve, count, filters[s].sideTaps);
            keepTail (vo, count, filters[s].centre + 1);
        }
        if (numStages == 0)
            for (int i = 0; i < n; ++i)
                out[i] = line[i]; // no padding without stages
        for (int i = 0; i < padding; ++i)
            line[i] = line[i + topCount];
    }

private:
    struct Filter
    {
        int sideTaps = 0;                            // K: the taps of the filtering phase
        int centre = 0;                              // m: the delayed phase reads the input m samples back
        alignas (64) double side[maxSideTaps] = {};  // h[2t], by t: the tap that reads t samples back
        alignas (64) double twice[maxSideTaps] = {}; // 2 h[2t]: the interpolator's, with its gain of two
    };

    // Each stage's histories: its input going up, the even and odd samples of its upper rate
    // coming down. Each holds up to maxSideTaps older samples before the chunk's own; the lines
    // have room for a chunk rounded up to whole vectors.
    static constexpr int historyLength = maxSideTaps;
    static constexpr int slack = 64;
    static constexpr int lineLength = historyLength + maxStageInput + slack;
    enum Line
    {
        upInput,
        downEven,
        downOdd,
        numLines
    };

    double* lineOf (int channel, int stage, Line which) noexcept
    {
        return lines[channel].data() + ((size_t) stage * numLines + which) * (size_t) lineLength + historyLength;
    }
    double* input (int channel, int stage) noexcept { return lineOf (channel, stage, upInput); }
    double* even (int channel, int stage) noexcept { return lineOf (channel, stage, downEven); }
    double* odd (int channel, int stage) noexcept { return lineOf (channel, stage, downOdd); }
    double* topLine (int channel) noexcept { return tops[channel].data(); }

    /** A count rounded up to whole vectors of eight, and so of four. */
    KESTRUNE_VECTOR_INLINE static int wholeVectors (int n) noexcept { return (n + 7) & ~7; }

    template <typename Vector>
    static constexpr int lanes = (int) (sizeof (Vector) / sizeof (double));

    template <typename Vector>
    KESTRUNE_VECTOR_INLINE static Vector load (const double* p) noexcept
    {
        Vector v;
        std::memcpy (&v, p, sizeof v);
        return v;
    }

    template <typename Vector>
    KESTRUNE_VECTOR_INLINE static void store (double* p, Vector v) noexcept
    {
        std::memcpy (p, &v, sizeof v);
    }

    /** y[i] = init[i] + sum_t taps[t] x[i - t] for i in [0, n), n rounded up to whole vectors:
        four vectors of outputs at a time, each tap loaded once for the four. */
    template <typename Vector, typename Init>
    KESTRUNE_VECTOR_INLINE static void filter (const double* x, const double* taps, int numTaps, int n, double* y,
                                               Init&& init) noexcept
    {
        constexpr int w = lanes<Vector>;
        const int length = wholeVectors (n);
        int i = 0;
        for (; i + 4 * w <= length; i += 4 * w)
        {
            Vector a0 = init (i), a1 = init (i + w), a2 = init (i + 2 * w), a3 = init (i + 3 * w);
            for (int t = 0; t < numTaps; ++t)
            {
                // Written out, not through a broadcast function: GCC 12 then loads it with one
                // broadcast instead of a masked one for each lane.
                const Vector c = taps[t] - Vector {};
                const double* from = x + i - t;
                a0 += c * load<Vector> (from);
                a1 += c * load<Vector> (from + w);
                a2 += c * load<Vector> (from + 2 * w);
                a3 += c * load<Vector> (from + 3 * w);
            }
            store (y + i, a0);
            store (y + i + w, a1);
            store (y + i + 2 * w, a2);
            store (y + i + 3 * w, a3);
        }
        for (; i < length; i += w)
        {
            Vector a = init (i);
            for (int t = 0; t < numTaps; ++t)
                a += (taps[t] - Vector {}) * load<Vector> (x + i - t);
            store (y + i, a);
        }
    }

    /** Two vectors' lanes alternately: a0 b0 a1 b1 ... into y[0 .. 2 lanes). */
    template <typename Vector>
    KESTRUNE_VECTOR_INLINE static void interleave (Vector a, Vector b, double* y) noexcept
    {
        if constexpr (lanes<Vector> == 8)
        {
            store (y, __builtin_shufflevector (a, b, 0, 8, 1, 9, 2, 10, 3, 11));
            store (y + 8, __builtin_shufflevector (a, b, 4, 12, 5, 13, 6, 14, 7, 15));
        }
        else
        {
            store (y, __builtin_shufflevector (a, b, 0, 4, 1, 5));
            store (y + 4, __builtin_shufflevector (a, b, 2, 6, 3, 7));
        }
    }

    /** The even lanes of a then b into e, the odd ones into o. */
    template <typename Vector>
    KESTRUNE_VECTOR_INLINE static void deinterleave (Vector a, Vector b, double* e, double* o) noexcept
    {
        if constexpr (lanes<Vector> == 8)
        {
            store (e, __builtin_shufflevector (a, b, 0, 2, 4, 6, 8, 10, 12, 14));
            store (o, __builtin_shufflevector (a, b, 1, 3, 5, 7, 9, 11, 13, 15));
        }
        else
        {
            store (e, __builtin_shufflevector (a, b, 0, 2, 4, 6));
            store (o, __builtin_shufflevector (a, b, 1, 3, 5, 7));
        }
    }

    /** y[2i] = sum_t 2 h[2t] x[i - t], y[2i + 1] = x[i - m]: the input x[0..n) with its history
        before it, the output 2n samples. */
    template <typename Vector>
    KESTRUNE_VECTOR_INLINE static void upStage (const Filter& f, const double* x, int n, double* y) noexcept
    {
        constexpr int w = lanes<Vector>;
        alignas (64) double filtered[maxStageInput + slack];
        filter<Vector> (x, f.twice, f.sideTaps, n, filtered, [] (int) KESTRUNE_VECTOR_INLINE_LAMBDA { return Vector {}; });
        const double* delayed = x - f.centre;
        for (int i = 0; i < wholeVectors (n); i += w)
            interleave (load<Vector> (filtered + i), load<Vector> (delayed + i), y + 2 * i);
    }

    /** y[i] = sum_t h[2t] v[2(i - t)] + v[2(i - m - 1) + 1] / 2, from the even and odd samples of
        v with their histories; the n outputs into e or, split (when o is given), into the next
        stage's even and odd samples e and o. */
    template <typename Vector>
    KESTRUNE_VECTOR_INLINE static void downStage (const Filter& f, const double* ve, const double* vo, int n, double* e,
                                                  double* o) noexcept
    {
        const double* delayed = vo - (f.centre + 1);
        const auto half = [delayed] (int i) KESTRUNE_VECTOR_INLINE_LAMBDA { return 0.5 * load<Vector> (delayed + i); };
        if (o == nullptr)
            return filter<Vector> (ve, f.side, f.sideTaps, n, e, half);
        alignas (64) double y[maxStageInput + slack];
        filter<Vector> (ve, f.side, f.sideTaps, n, y, half);
        split<Vector> (y, n, e, o);
    }

    /** The even samples of v[0..n) into e, the odd ones into o. */
    template <typename Vector>
    KESTRUNE_VECTOR_INLINE static void split (const double* v, int n, double* e, double* o) noexcept
    {
        constexpr int w = lanes<Vector>;
        for (int i = 0; i < wholeVectors (n); i += 2 * w)
            deinterleave (load<Vector> (v + i), load<Vector> (v + i + w), e + i / 2, o + i / 2);
    }

    /** Moves the newest `kept` samples of a line's n new ones into its history, for the next chunk. */
    KESTRUNE_VECTOR_INLINE static void keepTail (double* line, int n, int kept) noexcept
    {
        for (int i = -kept; i < 0; ++i)
            line[i] = line[i + n];
    }

    static void designStage (Filter& f, double rate, double passbandHz, double attenuationDb);

    Filter filters[maxStages];
    int numStages = 0;
    int padding = 0; // top-rate samples of delay that make the total whole base samples
    int baseLatency = 0;
    std::vector<double> lines[maxChannels];
    std::vector<double> tops[maxChannels]; // the padding delay and the chunk at the top rate
};

} // namespace Kestrune::DSP
