#pragma once

namespace Kestrune::MorvaneParameters
{
/** Parameter indices, as the engine, the presets, the editor and the tests use them. The host
    lists the parameters in creation order instead: Power, Phase, High pass, Pre Gain, Pre Drive,
    HP Freq, Trim, HF Gain. */
enum Index : int
{
    power = 0,
    highPass = 1,
    phase = 2,
    preGain = 3,
    trim = 4,
    hfGain = 5,
    preDrive = 6,
    hpFreq = 7,
    count = 8
};

} // namespace Kestrune::MorvaneParameters
