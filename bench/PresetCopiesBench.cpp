// The user's presets as the host's UI thread meets them: with a store of 2,000, what an editor
// open and a save cost there (the copies hosts list are made on a thread of their own), and how
// long that thread then takes, writing every copy and finding them in step. Runs in a home folder
// of its own, never the user's.
#include "bench/PresetCopiesBench.h"

#include "bench/ScratchHome.h"

#include "framework/ProductInfo.h"
#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/PluginInstance.h"
#include "framework/gui/BaseEditor.h"
#include "framework/presets/HostPresetCopiesUpdater.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace Kestrune::Bench
{
namespace
{
using Clock = std::chrono::steady_clock;
constexpr int presetCount = UserPresetStore::maxPresets;
constexpr int waitMilliseconds = 600000;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double updateMilliseconds (BaseProcessor& processor, Clock::time_point asked)
{
    auto* updater = processor.presetSession.hostCopiesUpdater();
    if (updater == nullptr || ! updater->waitUntilIdle (waitMilliseconds))
        return -1.0;
    return millisecondsSince (asked);
}

void presetCopies (benchmark::State& state)
{
    const ScratchHome home;
    auto processor = createPluginInstance();
    const UserPresetStore store (UserPresetStore::folderFor (productInfo().name));
    for (int i = 0; i < presetCount; ++i)
        store.save ("Group " + juce::String (i % 20), "Preset number " + juce::String (i), processor->userPresetText());

    for (auto _ : state)
    {
        auto start = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        const auto firstOpen = millisecondsSince (start);
        const auto firstUpdate = updateMilliseconds (*processor, start);

        editor.reset();
        start = Clock::now();
        editor.reset (processor->createEditorIfNeeded());
        const auto inStepOpen = millisecondsSince (start);
        const auto inStepUpdate = updateMilliseconds (*processor, start);

        auto& browser = dynamic_cast<BaseEditor&> (*editor).presetBrowser;
        start = Clock::now();
        browser.refreshList(); // what an editor open spends on the presets
        const auto refresh = millisecondsSince (start);
        updateMilliseconds (*processor, start);

        start = Clock::now();
        const auto saved = browser.saveUserPreset ("Bench", "One more");
        const auto save = millisecondsSince (start);
        const auto saveUpdate = updateMilliseconds (*processor, start);
        if (saved.failed())
            state.SkipWithError (saved.getErrorMessage().toRawUTF8());

        state.SetIterationTime (firstOpen / 1000.0);
        state.counters["first_open_ms"] = firstOpen;
        state.counters["first_copies_ms"] = firstUpdate;
        state.counters["in_step_open_ms"] = inStepOpen;
        state.counters["in_step_copies_ms"] = inStepUpdate;
        state.counters["refresh_list_ms"] = refresh;
        state.counters["save_ms"] = save;
        state.counters["save_copies_ms"] = saveUpdate;
        editor.reset();
    }
}
} // namespace

void registerPresetCopiesBenchmarks()
{
    benchmark::RegisterBenchmark ("Presets/2000UserPresets/UiThread", presetCopies)
        ->UseManualTime()
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
}

} // namespace Kestrune::Bench
