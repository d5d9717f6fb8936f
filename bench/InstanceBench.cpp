// What each extra instance of a session costs: the built binaries loaded as hosts load them, each
// row instantiating and activating one more instance while up to a session's worth stay loaded.
// LV2 plug-ins of other makers, where installed, get the same row for comparison.
#include "tests/support/PluginLoaders.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

namespace
{
using Kestrune::Testing::LoadedInstance;
using Kestrune::Testing::PluginLoader;

constexpr size_t sessionSize = 100; // instances kept loaded before a row lets them go and goes on

/** The heap this process has in use, in kilobytes. */
double heapKilobytes()
{
    return (double) mallinfo2().uordblks / 1024.0;
}

/** Loads instances one per timed step, keeping up to a session's worth, and reports the time and
    heap memory each costs. The first instance (the process-wide setup) is loaded untimed. */
void instanceRow (benchmark::State& state, PluginLoader& loader)
{
    std::vector<LoadedInstance> session;
    session.reserve (sessionSize);
    const auto first = loader.load();
    if (first == nullptr)
    {
        state.SkipWithError ("the plug-in did not load (is it installed?)");
        return;
    }
    double memoryGrowth = 0.0;
    for (auto _ : state)
    {
        const double before = heapKilobytes();
        session.push_back (loader.load());
        memoryGrowth += heapKilobytes() - before;
        if (session.back() == nullptr)
        {
            state.SkipWithError ("an instance did not load");
            break;
        }
        if (session.size() == sessionSize)
        {
            state.PauseTiming();
            session.clear();
            state.ResumeTiming();
        }
    }
    state.counters["heap_kB_per_instance"] = benchmark::Counter (memoryGrowth, benchmark::Counter::kAvgIterations);
}

void vst3Row (benchmark::State& state)
{
    instanceRow (state, *Kestrune::Testing::vst3Loader (MORVANE_VST3_BINARY));
}
void clapRow (benchmark::State& state)
{
    instanceRow (state, *Kestrune::Testing::clapLoader (MORVANE_CLAP_BINARY));
}
void lv2Row (benchmark::State& state, std::string bundle, std::string uri)
{
    instanceRow (state, *Kestrune::Testing::lv2Loader (bundle, uri));
}

/** LV2 plug-ins of other makers that Debian packages (zam-plugins, x42-plugins). */
const char* const lv2Peers[] = {
    "urn:zamaudio:ZamTube",
    "http://gareus.org/oss/lv2/fil4#stereo",
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::RegisterBenchmark ("Instance/VST3", vst3Row)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Instance/CLAP", clapRow)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Instance/LV2", lv2Row, std::string (MORVANE_LV2_BUNDLE), std::string (MORVANE_LV2_URI))
        ->Unit (benchmark::kMillisecond);
    for (const char* peer : lv2Peers)
        benchmark::RegisterBenchmark ((std::string ("Instance/LV2Peer/") + peer).c_str(), lv2Row, std::string(),
                                      std::string (peer))
            ->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
