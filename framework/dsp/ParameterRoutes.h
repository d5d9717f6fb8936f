#pragma once

#include <functional>

namespace Kestrune::DSP
{
/** One parameter a stage reads, by its index, and the setter that takes its value in the
    parameter's own unit (dB, Hz, a factor; a switch 0 or 1). */
template <typename Stage>
struct ParameterRoute
{
    int index;
    void (Stage::*set) (double) noexcept;
};

/** Which stages take each of N parameters. Every stage declares the parameters it reads (a
    `parameters` table of routes), and a stage whose work depends on other stages' settings
    declares those it follows (a `follows` table); the engine adds its stages once, and a value
    then goes to its reader, and then its followers, by index, with no lookup on the audio
    thread. That each parameter has exactly one reader is checked when the chain compiles
    (StageChain::readsEachParameterOnce). */
template <int N>
class ParameterRoutes
{
public:
    /** How many stages may follow one parameter: the chain's check holds every product to it
        (StageChain::readsEachParameterOnce). */
    static constexpr int maxFollowers = 1;

    template <typename Stage>
    void add (Stage& stage)
    {
        for (const auto& route : Stage::parameters)
            if (route.index >= 0 && route.index < N)
                takers[route.index][0] = bind (stage, route);
    }

    /** Adds a stage that hears parameters another stage reads. */
    template <typename Stage>
    void addFollower (Stage& stage)
    {
        for (const auto& route : Stage::follows)
            if (route.index >= 0 && route.index < N)
                for (int k = 1; k <= maxFollowers; ++k)
                    if (! takers[route.index][k])
                    {
                        takers[route.index][k] = bind (stage, route);
                        break;
                    }
    }

    /** Hands a value to the stage that reads it, then to those that follow it; an index no stage
        reads changes nothing. */
    void set (int index, double value) const noexcept
    {
        if (index >= 0 && index < N)
            for (const auto& take : takers[index])
                if (take)
                    take (value);
    }

private:
    template <typename Stage>
    static std::function<void (double)> bind (Stage& stage, const ParameterRoute<Stage>& route)
    {
        return [&stage, set = route.set] (double value) { (stage.*set) (value); };
    }

    /** By index: the reader, then the followers. */
    std::function<void (double)> takers[N][1 + maxFollowers];
};

} // namespace Kestrune::DSP
