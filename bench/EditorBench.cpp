// Costs around the engine, as a host meets them: opening editors, creating and activating
// instances, and an open editor left alone. Times are wall-clock (what a user waits). Memory is
// counted twice: the heap in use (malloc's own count, so the figure is the plug-in's, not the
// allocator's reserve) and the anonymous memory resident in the process (what the system gives
// it, including the knob strips' pages, which are mapped outside the heap).
#include "bench/EditorBench.h"

#include "framework/base_processor/PluginInstance.h"
#include "framework/base_processor/BaseProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace juce
{
// JUCE's Linux message loop step, used here without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace Kestrune::Bench
{
namespace
{
using Clock = std::chrono::steady_clock;

double heapMegabytes()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd) / (1 << 20);
}

/** RssAnon from /proc/self/status, in megabytes; 0 where there is no such file. */
double anonymousResidentMegabytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf ("RssAnon:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.trim().getLargeIntValue() / 1024.0;
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + (double) usage.ru_stime.tv_sec
           + usage.ru_stime.tv_usec * 1e-6;
}

/** An editor as a host first shows it: made, then painted once whole. */
std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor != nullptr)
        benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds()));
    return editor;
}

// The first editor in the process pays for everything shared (artwork, fonts); each further
// one should cost only its own components.
void editorOpen (benchmark::State& state)
{
    auto first = createPluginInstance();
    auto further = createPluginInstance();
    for (auto _ : state)
    {
        const auto heapBefore = heapMegabytes(), anonBefore = anonymousResidentMegabytes();
        auto start = Clock::now();
        auto editor = openEditor (*first);
        const auto firstSeconds = secondsSince (start);
        const auto firstHeap = heapMegabytes() - heapBefore, firstAnon = anonymousResidentMegabytes() - anonBefore;

        const auto heapBetween = heapMegabytes(), anonBetween = anonymousResidentMegabytes();
        start = Clock::now();
        auto another = openEditor (*further);
        const auto furtherSeconds = secondsSince (start);
        const auto furtherHeap = heapMegabytes() - heapBetween, furtherAnon = anonymousResidentMegabytes() - anonBetween;

        state.SetIterationTime (firstSeconds);
        state.counters["first_ms"] = firstSeconds * 1000.0;
        state.counters["first_heap_MB"] = firstHeap;
        state.counters["first_anon_MB"] = firstAnon;
        state.counters["further_ms"] = furtherSeconds * 1000.0;
        state.counters["further_heap_MB"] = furtherHeap;
        state.counters["further_anon_MB"] = furtherAnon;
        another.reset();
        editor.reset();
    }
}

// Instantiate + activate (prepareToPlay), as a host adding the plug-in to a track.
void instantiateAndActivate (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<BaseProcessor>> instances;
        instances.reserve ((size_t) count);
        const auto heapBefore = heapMegabytes(), anonBefore = anonymousResidentMegabytes();
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i)
        {
            instances.push_back (createPluginInstance());
            prepareAsHost (*instances.back(), { 2, 48000.0, 512 });
        }
        const auto seconds = secondsSince (start);
        state.SetIterationTime (seconds);
        state.counters["per_instance_ms"] = seconds * 1000.0 / count;
        state.counters["per_instance_kB"] = (heapMegabytes() - heapBefore) * 1024.0 / count;
        state.counters["per_instance_anon_kB"] = (anonymousResidentMegabytes() - anonBefore) * 1024.0 / count;
    }
}

/** A host's window around the editor, as the Standalone has it: the window fills what the window
    manager gives it (a maximised window, or every window under matchbox) and offers that area
    to the editor through its constrainer. */
struct HostWindow : juce::DocumentWindow
{
    struct Content : juce::Component
    {
        explicit Content (juce::AudioProcessorEditor& e) : editor (e) { addAndMakeVisible (editor); }
        void resized() override { editor.setBoundsConstrained (getLocalBounds()); }
        juce::AudioProcessorEditor& editor;
    };

    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("host", juce::Colours::black, allButtons), content (editor)
    {
        content.setSize (editor.getWidth(), editor.getHeight());
        setContentNonOwned (&content, true);
        setResizable (true, false);
        addToDesktop();
        setVisible (true);
    }

    void closeButtonPressed() override {}
    Content content;
};

// An open editor that nobody touches, at the default size and at the largest (XXL, 200 %), in
// a host's window: the process's CPU over three seconds, as a share of one core. Needs a display;
// under matchbox (scripts/with-display.sh) the window is maximised, as a user may have it.
void idleEditor (benchmark::State& state, float interfaceScale)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        state.SkipWithError ("no X display: run through scripts/with-display.sh");
        return;
    }
    auto processor = createPluginInstance();
    prepareAsHost (*processor, { 2, 48000.0, 512 });
    for (auto _ : state)
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (interfaceScale);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        auto window = std::make_unique<HostWindow> (*editor);
        auto start = Clock::now();
        while (secondsSince (start) < 1.0) // let it show, settle and paint
            juce::dispatchNextMessageOnSystemQueue (false);

        start = Clock::now();
        const auto cpuBefore = cpuSeconds();
        while (secondsSince (start) < 3.0)
            juce::dispatchNextMessageOnSystemQueue (false); // the editor's timer wakes it
        const auto share = (cpuSeconds() - cpuBefore) / secondsSince (start);
        state.SetIterationTime (secondsSince (start));
        state.counters["cpu_percent_of_core"] = share * 100.0;
        window.reset();
        editor.reset();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
}
} // namespace

void registerEditorBenchmarks()
{
    benchmark::RegisterBenchmark ("Editor/OpenFirstAndFurther", editorOpen)
        ->UseManualTime()
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Instance/InstantiateAndActivate", instantiateAndActivate)
        ->Arg (1)
        ->Arg (64)
        ->UseManualTime()
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Editor/Idle/DefaultSize", idleEditor, 1.0f)
        ->UseManualTime()
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Editor/Idle/Largest", idleEditor, 2.0f)
        ->UseManualTime()
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
}

} // namespace Kestrune::Bench
