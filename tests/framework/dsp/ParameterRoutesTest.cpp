/*
 * Tests ParameterRoutes<N>: each stage type lists {index, setter} pairs in a static parameters
 * table, add registers a stage's pairs, and set calls the setter bound to an index. isComplete
 * holds only when each index 0..N-1 has exactly one reader and no reader names an index outside
 * that range.
 */
#include "framework/dsp/ParameterRoutes.h"

#include <gtest/gtest.h>

using namespace Kestrune;

namespace
{
// Reads indices 0 and 1.
struct Gain
{
    float gain = 0.0f, pan = 0.0f;
    void setGain (float v) noexcept { gain = v; }
    void setPan (float v) noexcept { pan = v; }
    static constexpr DSP::ParameterRoute<Gain> parameters[] = { { 0, &Gain::setGain }, { 1, &Gain::setPan } };
};

// Reads index 2, as AlsoCutoff does, so adding both doubles that index.
struct Filter
{
    float cutoff = 0.0f;
    void setCutoff (float v) noexcept { cutoff = v; }
    static constexpr DSP::ParameterRoute<Filter> parameters[] = { { 2, &Filter::setCutoff } };
};

struct AlsoCutoff
{
    float cutoff = 0.0f;
    void setCutoff (float v) noexcept { cutoff = v; }
    static constexpr DSP::ParameterRoute<AlsoCutoff> parameters[] = { { 2, &AlsoCutoff::setCutoff } };
};

// Reads index 7, which lies outside ParameterRoutes<3>.
struct Stray
{
    void set (float) noexcept {}
    static constexpr DSP::ParameterRoute<Stray> parameters[] = { { 7, &Stray::set } };
};
} // namespace

// Gain covers 0 and 1 and Filter covers 2, once each, so the table is complete.
TEST (ParameterRoutes, EachValueReachesTheStageThatReadsIt)
{
    Gain gain;
    Filter filter;
    DSP::ParameterRoutes<3> routes;
    routes.add (gain);
    routes.add (filter);
    EXPECT_TRUE (routes.isComplete());

    routes.set (1, 0.25f);
    routes.set (2, 0.75f);
    EXPECT_EQ (gain.pan, 0.25f);
    EXPECT_EQ (filter.cutoff, 0.75f);
    EXPECT_EQ (gain.gain, 0.0f);

    // Indices below 0, at N or far past it are dropped, so gain.gain stays at its initial 0.
    for (int index : { -1, 3, 1000 })
        routes.set (index, 0.5f); // no stage reads it: nothing happens
    EXPECT_EQ (gain.gain, 0.0f);
}

// A parameter no stage reads, one two stages read, or a stage reading one that does not exist
// would each be a silent fault; the table says so.
TEST (ParameterRoutes, IncompleteOrDoubledTablesAreReported)
{
    Gain gain;
    Filter filter;
    AlsoCutoff alsoCutoff;
    Stray stray;

    // With only Gain added, index 2 has no reader.
    DSP::ParameterRoutes<3> missing;
    missing.add (gain);
    EXPECT_FALSE (missing.isComplete());

    DSP::ParameterRoutes<3> doubled;
    doubled.add (gain);
    doubled.add (filter);
    doubled.add (alsoCutoff);
    EXPECT_FALSE (doubled.isComplete());

    DSP::ParameterRoutes<3> strayed;
    strayed.add (gain);
    strayed.add (filter);
    strayed.add (stray);
    EXPECT_FALSE (strayed.isComplete());
}
