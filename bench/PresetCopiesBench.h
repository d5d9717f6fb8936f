#pragma once

namespace Kestrune::Bench
{
/** The host's UI thread with many user presets: opening the editor and saving a preset while the
    copies hosts list are brought in step on their own thread, and how long that takes there. */
void registerPresetCopiesBenchmarks();

} // namespace Kestrune::Bench
