#pragma once

namespace Kestrune::Bench
{
/** The editor's and the instance's weight: open time and heap of the first and of each further
    editor, instantiate + activate per instance, and the CPU an open editor takes while nothing
    happens. Registered before the engine's benchmarks, so that "first" is the process's first. */
void registerEditorBenchmarks();

} // namespace Kestrune::Bench
