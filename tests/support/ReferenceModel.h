#pragma once

#include "framework/dsp/ChebyWaveshaper.h"
#include "framework/dsp/FilterDesign.h"
#include "framework/dsp/OversamplingFilters.h"
#include "product/Dsp/LoudnessTable.h"
#include "product/Processor/MorvaneParameters.h"
#include "product/Processor/MorvanePresets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Kestrune::Testing
{
/** A deliberately naive double-precision evaluation of the preamplifier's equations, written
    from the signal-flow description alone: full time-indexed histories instead of ring buffers,
    explicit sums in tap order, no vector tricks. The engine must agree with it sample by sample.

    Parameters are given once, before the first sample, as a host delivers them with the first
    block; the model starts from the defaults and glides there exactly like the engine. */
class ReferenceModel
{
public:
    /** Normalised parameter values by parameter index. */
    using Values = std::array<float, MorvaneParameters::count>;

    static Values valuesOf (const MorvanePresets::Row& preset)
    {
        Values v {};
        for (const auto& setting : preset.settings)
            v[(size_t) setting.parameter] = setting.value;
        return v;
    }

    static Values defaults()
    {
        Values v {};
        for (const auto& row : MorvaneParameters::rows)
            v[(size_t) row.index] = row.defaultValue;
        return v;
    }

    ReferenceModel (double fs, int channels, const Values& values) : sampleRate (fs), numChannels (channels)
    {
        L = DSP::OversamplingFilters::factorFor (fs);
        DSP::OversamplingFilters::design (L, up, down);
        const double harmonics[8] = { 0,
                                      1,
                                      std::pow (10, 0.05 * -80.4),
                                      -std::pow (10, 0.05 * -55.0),
                                      std::pow (10, 0.05 * -91.2),
                                      -std::pow (10, 0.05 * -67.1),
                                      std::pow (10, 0.05 * -102.8),
                                      -std::pow (10, 0.05 * -82.3) };
        DSP::chebyWaveshaper (8, shaper, harmonics, voltGain / 8.7);
        const auto clamp = DSP::findClampInterval (shaper);
        shaperMin = clamp.min;
        shaperMax = clamp.max;

        DSP::prewarped (coupling, DSP::PrototypeFilterType::HighPass1, fs, 1.5, 0, 1, 0);
        double lp[5];
        DSP::prototype (lp, DSP::PrototypeFilterType::LowPass1, fs, 39500.0, 0, 1, 0);
        band[0] = coupling[0] * lp[0];
        band[1] = coupling[0] * lp[1] + coupling[1] * lp[0];
        band[2] = coupling[2] + lp[2];
        band[3] = coupling[1] * lp[1];
        band[4] = coupling[2] * lp[2];

        smoothingCoeff = 1.0 - std::exp (-1.0 / (0.05 * fs));
        fluxLeak = 1.0 - std::exp (-1.0 / (5.0 * fs));

        // Defaults are where the glide starts.
        current = targetsFor (defaults());
        target = targetsFor (values);
        levelSettings = current;
        channelState.resize ((size_t) channels);
    }

    /** Processes one sample frame (one value per channel) in place. */
    void processFrame (double* frame)
    {
        // Auto Level reads the table for the settings as they stand every 32 frames and ramps to
        // that gain over the next 32; its copy of the settings moves on 32 frames' glide at once.
        if (frames++ % 32 == 0)
        {
            levelEnd = levelMatch (levelSettings);
            levelStep = (levelEnd - levelGain) / 32.0;
            const double remaining = std::pow (1.0 - smoothingCoeff, 32);
            for (size_t k = 0; k < levelSettings.size(); ++k)
                levelSettings[k] = target[k] + (levelSettings[k] - target[k]) * remaining;
        }
        levelGain = frames % 32 == 0 ? levelEnd : levelGain + levelStep;
        for (int k = 0; k < 18; ++k)
            current[k] = (target[k] - current[k]) * smoothingCoeff + current[k];

        for (int c = 0; c < numChannels; ++c)
        {
            auto& s = channelState[(size_t) c];
            const double x = frame[c];
            s.input.push_back (x);
            const long n = (long) s.input.size() - 1;
            const double dry = n >= 32 ? s.input[(size_t) (n - 32)] : 0.0;

            const double y = transformer (x, s.inCoupling, s.inFlux, voltGain / 0.38);
            s.upIn.push_back (y * 0.5011872336272722);

            // Decimate the oversampled values of earlier frames: tap 0 meets the value pushed
            // 32L+1 pushes ago, taps 1..32L the newest down to the second oldest.
            const long N = 32 * L + 1;
            const long pushed = (long) s.over.size();
            const auto o = [&] (long pushesAgo) { return pushed - pushesAgo >= 0 ? s.over[(size_t) (pushed - pushesAgo)] : 0.0; };
            double dec = down[0] * o (N);
            for (long k = 1; k < N; ++k)
                dec += down[k] * o (k);

            for (int j = 0; j < L; ++j)
            {
                double v = 0.0;
                for (int k = 0; k <= 32; ++k)
                    v += up[j][k] * (n - k >= 0 ? s.upIn[(size_t) (n - k)] : 0.0);
                v = v * (1.0 / current[1]) * current[2];
                v = v > shaperMax ? shaperMax : std::max (shaperMin, v);
                double p = 0.0;
                for (int k = 7; k >= 0; --k)
                    p = p * v + shaper[k];
                s.over.push_back (p);
            }

            const double y1 = biquad (band, s.band, dec);
            const double y2 = biquad (&current[3], s.shelf, y1);
            const double y3 = biquad (&current[9], s.highPass, y2);
            const double m = (y3 - y2) * current[8] + y2;
            const double out = transformer (m, s.outCoupling, s.outFlux, voltGain / 0.53) * levelGain;
            frame[c] = (out - dry) * (current[0] * current[17]) + dry;
        }
    }

private:
    static constexpr double voltGain = 17.361635054946568;

    struct ChannelState
    {
        std::vector<double> input, upIn, over;
        double inCoupling = 0, outCoupling = 0, inFlux = 0, outFlux = 0;
        double band[2] = {}, shelf[2] = {}, highPass[2] = {};
    };

    static double biquad (const double* c, double* z, double x)
    {
        const double y = c[0] * x + z[0];
        z[0] = c[1] * x - c[2] * y + z[1];
        z[1] = c[3] * x - c[4] * y;
        return y;
    }

    double transformer (double x, double& state, double& flux, double scale) const
    {
        const double x1 = (1.0 - std::pow (flux, 4.0)) * x;
        const double y = coupling[0] * x1 + state;
        state = coupling[1] * x1 - coupling[2] * y;
        flux = std::clamp ((y / sampleRate) * scale - fluxLeak * flux + flux, -1.0, 1.0);
        return y;
    }

    std::array<double, 18> targetsFor (const Values& v) const
    {
        namespace P = MorvaneParameters;
        std::array<double, 18> t {};
        t[0] = v[P::power] > 0.5f ? 1.0 : 0.0;
        t[1] = std::pow (10.0, -0.05 * (60.0 * v[P::preGain] - 30.0));
        t[2] = 4.0 * v[P::preDrive] + 1.0;

        const double d = v[P::hfGain];
        const double R = 12500 + 10000 * d * (1 - d);
        const double Phi = 1.25e8 * d + 1700 * R, Plo = 1.25e8 * (1 - d) + 1700 * R;
        const double w0 = std::sqrt (8500 / (Plo * 2.244e-12));
        const double Q = 1 / ((R * 2.2e-8 + 2.04e-5) * w0);
        const double g = Phi / Plo;
        DSP::prototype (&t[3], DSP::PrototypeFilterType::HighShelf2, sampleRate, w0 / (2 * M_PI), Q, g, std::sqrt (g) * Q);
        double trimGain = std::pow (10.0, 0.05 * (60.0 * v[P::trim] - 30.0));
        if ((int) v[P::phase] != 0)
            trimGain = -trimGain;
        t[3] *= trimGain;
        t[4] *= trimGain;
        t[6] *= trimGain;

        t[8] = v[P::highPass] > 0.5f ? 1.0 : 0.0;
        const double table[5] = { 0, 40, 80, 160, 320 };
        const double h = v[P::hpFreq] > 1 ? 4.0 : 4.0 * std::max (0.0, (double) v[P::hpFreq]);
        const int i = (int) h;
        double f = table[i] + (table[std::min (i, 3) + 1] - table[i]) * (h - i);
        if (f <= 0)
            f = 1;
        DSP::prewarped (&t[9], DSP::PrototypeFilterType::HighPass2, sampleRate, f, 0.7071067811865475, 1, 0);

        // What Auto Level follows (besides the gain divisor, CRANK and the high-pass switch), and
        // the mix.
        t[14] = d;
        t[15] = h / 4.0;
        t[16] = v[P::autoLevel] > 0.5f ? 1.0 : 0.0;
        t[17] = v[P::mix];
        return t;
    }

    /** Auto Level's gain for settings as they stand: the measured loudness the drive, the shelf and
        the high-pass add, taken back; a mono programme's one channel is 3 dB hotter than each of a
        stereo pair's. */
    double levelMatch (const std::array<double, 18>& s) const
    {
        if (s[16] == 0.0)
            return 1.0;
        const double channelOffset = 10 * std::log10 (2.0 / numChannels);
        const double drive = 20 * std::log10 (std::max (s[2], 1.0) / s[1]) + channelOffset;
        const double withoutHighPass = LoudnessTable::loudnessGainDb (drive, s[14], 0.0);
        const double added =
            withoutHighPass + (LoudnessTable::loudnessGainDb (drive, s[14], s[15]) - withoutHighPass) * s[8] - channelOffset;
        return std::pow (10.0, -0.05 * added * s[16]);
    }

    double sampleRate;
    int numChannels;
    int L = 1;
    double up[4][33] = {};
    double down[129] = {};
    double shaper[8] = {};
    double shaperMin = 0, shaperMax = 0;
    double coupling[5] = {}, band[5] = {};
    double smoothingCoeff = 0, fluxLeak = 0;
    std::array<double, 18> current {}, target {};
    std::vector<ChannelState> channelState;
    std::array<double, 18> levelSettings {};
    long frames = 0;
    double levelGain = 1.0, levelEnd = 1.0, levelStep = 0.0;
};

} // namespace Kestrune::Testing
