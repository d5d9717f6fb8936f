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

/** Which stage takes each of N parameters. Every stage declares the parameters it reads (a
    `parameters` table of routes); the engine adds its stages once, and a value then goes to its
    stage by index, with no lookup on the audio thread. That each parameter has exactly one
    reader is checked when the chain compiles (StageChain::readsEachParameterOnce). */
template <int N>
class ParameterRoutes
{
public:
    template <typename Stage>
    void add (Stage& stage)
    {
        for (const auto& route : Stage::parameters)
            if (route.index >= 0 && route.index < N)
                setters[route.index] = [&stage, set = route.set] (double value) { (stage.*set) (value); };
    }

    /** Hands a value to the stage that reads it; an index no stage reads changes nothing. */
    void set (int index, double value) const noexcept
    {
        if (index >= 0 && index < N && setters[index])
            setters[index](value);
    }

private:
    std::function<void (double)> setters[N];
};

} // namespace Kestrune::DSP
