#pragma once

#include "framework/dsp/FusedLoop.h"
#include "framework/dsp/ParameterRoutes.h"
#include "framework/dsp/Stage.h"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Kestrune::DSP
{
/** A signal chain, written once as the list of its stages in signal order.

    Every stage has the same verbs: `prepare (StageSetup)`, `reset()`, `isGliding()` (whether a
    setting is still on its way), `skip (numSamples)` (time passing in a block with no channels)
    and `kernel<L, Frame, gliding> (chunk)`, the stage sample by sample for runFused, at
    oversampling factor L, for frames of the block's channels, with or without the glides'
    steps. The chunk is the chain's own record of the chunk in hand (where it reads and writes,
    the taps one stage leaves for a later one). A stage that declares a `parameters` table gets
    its values through addRoutes, as does one that declares a `follows` table of parameters
    other stages read. The chain owns the stages; one stage is reached by its type. */
template <typename... Stages>
class StageChain
{
public:
    template <typename Stage>
    Stage& get() noexcept
    {
        return std::get<Stage> (stages);
    }

    template <typename Stage>
    const Stage& get() const noexcept
    {
        return std::get<Stage> (stages);
    }

    void prepare (const StageSetup& setup)
    {
        forEach ([&setup] (auto& stage) { stage.prepare (setup); });
    }

    void reset() noexcept
    {
        forEach ([] (auto& stage) { stage.reset(); });
    }

    bool isGliding() const noexcept
    {
        return std::apply ([] (const auto&... stage) { return (stage.isGliding() || ...); }, stages);
    }

    void skip (int numSamples) noexcept
    {
        forEach ([numSamples] (auto& stage) { stage.skip (numSamples); });
    }

    /** Hands every stage that reads or follows parameters to the routes. */
    template <typename Routes>
    void addRoutes (Routes& routes)
    {
        forEach ([&routes] (auto& stage) {
            using Stage = std::decay_t<decltype (stage)>;
            if constexpr (readsParameters<Stage> (0))
                routes.add (stage);
            if constexpr (followsParameters<Stage> (0))
                routes.addFollower (stage);
        });
    }

    /** Whether each of N parameters is read by exactly one stage and followed by no more stages
        than the routes carry, and no stage reads or follows one that does not exist: for a
        static_assert. */
    template <int N>
    static constexpr bool readsEachParameterOnce()
    {
        int readers[N] = {}, followers[N] = {};
        bool inRange = true;
        (countReaders<Stages> (readers, followers, N, inRange), ...);
        for (int i = 0; i < N; ++i)
            if (readers[i] != 1 || followers[i] > ParameterRoutes<N>::maxFollowers)
                return false;
        return inRange;
    }

    /** One chunk through the chain: at 1x every stage in one fused loop; oversampled, the stages
        up to the decimation fused, the decimation over the chunk, then the rest fused. `sink`
        takes each frame at the end. */
    template <int L, bool eightLanes, bool gliding, typename Frame, typename Chunk, typename Sink>
    KESTRUNE_VECTOR_INLINE void run (Frame* frames, int length, Chunk& chunk, Sink&& sink) noexcept
    {
        using Front = std::make_index_sequence<decimationAt>;
        using Back = std::make_index_sequence<count - std::min (decimationAt + 1, count)>;
        if constexpr (L == 1)
        {
            fuse<L, gliding, 0, decimationAt + 1> (frames, length, chunk, Front {}, Back {}, sink);
        }
        else
        {
            static_assert (decimationAt > 0 && decimationAt < count, "an oversampled chain marks its decimation");
            fuse<L, gliding, 0, 0> (frames, length, chunk, Front {}, std::index_sequence<> {});
            std::get<decimationAt - 1> (stages).template decimate<L, eightLanes> (frames, length);
            fuse<L, gliding, decimationAt + 1, 0> (frames, length, chunk, Back {}, std::index_sequence<> {}, sink);
        }
    }

private:
    static constexpr int count = (int) sizeof...(Stages);

    /** Where the Decimation mark stands; a chain that never oversamples has none (count). */
    static constexpr int findDecimation()
    {
        constexpr bool isMark[] = { std::is_same_v<Stages, Decimation>..., false };
        for (int i = 0; i < count; ++i)
            if (isMark[i])
                return i;
        return count;
    }
    static constexpr int decimationAt = findDecimation();

    template <typename Stage>
    static constexpr bool readsParameters (decltype (Stage::parameters, 0))
    {
        return true;
    }
    template <typename Stage>
    static constexpr bool readsParameters (...)
    {
        return false;
    }

    template <typename Stage>
    static constexpr bool followsParameters (decltype (Stage::follows, 0))
    {
        return true;
    }
    template <typename Stage>
    static constexpr bool followsParameters (...)
    {
        return false;
    }

    template <typename Stage>
    static constexpr void countReaders (int* readers, int* followers, int n, bool& inRange)
    {
        if constexpr (readsParameters<Stage> (0))
            for (const auto& route : Stage::parameters)
            {
                if (route.index < 0 || route.index >= n)
                    inRange = false;
                else
                    ++readers[route.index];
            }
        if constexpr (followsParameters<Stage> (0))
            for (const auto& route : Stage::follows)
            {
                if (route.index < 0 || route.index >= n)
                    inRange = false;
                else
                    ++followers[route.index];
            }
    }

    template <typename Visit>
    void forEach (Visit&& visit)
    {
        std::apply ([&visit] (auto&... stage) { (visit (stage), ...); }, stages);
    }

    /** The kernels of two runs of stages, [first, first + a) and [second, second + b), and then
        the sink, if any, in one loop. */
    template <int L, bool gliding, int first, int second, typename Frame, typename Chunk, size_t... a, size_t... b,
              typename... Sink>
    KESTRUNE_VECTOR_INLINE void fuse (Frame* frames, int length, Chunk& chunk, std::index_sequence<a...>,
                                      std::index_sequence<b...>, Sink&&... sink) noexcept
    {
        runFused (frames, length, std::get<first + a> (stages).template kernel<L, Frame, gliding> (chunk)...,
                  std::get<second + b> (stages).template kernel<L, Frame, gliding> (chunk)..., sink...);
    }

    std::tuple<Stages...> stages;
};

} // namespace Kestrune::DSP
