#pragma once

#include <functional>

namespace Kestrune::DSP
{
/** One parameter a stage reads, by its index, and the setter that takes its value. */
template <typename Stage>
struct ParameterRoute
{
    int index;
    void (Stage::*set) (float) noexcept;
};

/** Which stage takes each of N parameters. Every stage declares the parameters it reads (a
    `parameters` table of routes); the engine adds its stages once, and a value then goes to its
    stage by index, with no lookup on the audio thread. */
template <int N>
class ParameterRoutes
{
public:
    template <typename Stage>
    void add (Stage& stage)
    {
        for (const auto& route : Stage::parameters)
        {
            if (route.index < 0 || route.index >= N)
            {
                ++strays;
                continue;
            }
            setters[route.index] = [&stage, set = route.set] (float value) { (stage.*set) (value); };
            ++readers[route.index];
        }
    }

    /** Hands a value to the stage that reads it; an index no stage reads changes nothing. */
    void set (int index, float value) const noexcept
    {
        if (index >= 0 && index < N && setters[index])
            setters[index](value);
    }

    /** Whether every parameter is read by exactly one stage, and no stage reads one that does
        not exist. */
    bool isComplete() const noexcept
    {
        for (int count : readers)
            if (count != 1)
                return false;
        return strays == 0;
    }

private:
    std::function<void (float)> setters[N];
    int readers[N] = {};
    int strays = 0;
};

} // namespace Kestrune::DSP
