// The audio thread of every format, as a host drives it: the built Morvane.clap and Morvane.lv2
// loaded as a host loads them, automated every block from a thread of the host's own, with the
// editor closed and open. Nothing inside process() or run() may allocate, free, lock or write
// to a descriptor, from the first block of a new thread on. The VST3's wrapper is JUCE's own:
// for it the test shows that each automation point costs exactly what JUCE's wrapper takes
// itself (its parameter's listener lock) and nothing of ours is added.
#include "tests/realtime/AllocationHooks.h"
#include "tests/host/ClapTestHost.h"
#include "tests/host/Lv2TestHost.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MorvaneInstance.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <dlfcn.h>
#include <chrono>
#include <thread>

using namespace Kestrune::Testing;

namespace
{
constexpr int blockSize = 256;
constexpr int numBlocks = 300;

struct Counts
{
    size_t allocations = 0, frees = 0, locks = 0, writes = 0;

    void add (const ScopedRealtimeWatch& w)
    {
        allocations += w.allocations();
        frees += w.frees();
        locks += w.locks();
        writes += w.writes();
    }
    size_t total() const { return allocations + frees + locks + writes; }
};

std::ostream& operator<< (std::ostream& out, const Counts& c)
{
    return out << c.allocations << " allocations, " << c.frees << " frees, " << c.locks << " locks, " << c.writes << " writes";
}

/** How a host automates: GAIN every block, the Power switch every 50 blocks, or every parameter
    every block. */
enum class Automation
{
    gainAndPower,
    everything
};

/** A window of the host's to hold an editor. */
struct HostWindow : juce::Component
{
    HostWindow()
    {
        setSize (1000, 500);
        addToDesktop (0);
        setVisible (true);
    }
};

/** Runs `block (k)` for every block on a new thread while this thread plays the host's UI thread
    with `idle`; what the blocks did, counted inside each block only. */
template <typename Block, typename Idle>
Counts runOnAudioThread (Block&& block, Idle&& idle)
{
    Counts counts;
    std::atomic<bool> finished { false };
    std::thread audio ([&] {
        for (int k = 0; k < numBlocks; ++k)
        {
            block (k, counts);
            std::this_thread::sleep_for (std::chrono::microseconds (500)); // let the UI thread run meanwhile
        }
        finished = true;
    });
    while (! finished)
    {
        idle();
        pumpMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    audio.join();
    return counts;
}

//==============================================================================
/** Output events the host keeps in fixed storage, so that it does not allocate itself. */
struct FixedOutput
{
    static constexpr size_t capacity = 256;
    size_t count = 0;
    clap_output_events_t list { this, [] (const clap_output_events_t* l, const clap_event_header_t*) {
                                   auto& self = *static_cast<FixedOutput*> (l->ctx);
                                   self.count = std::min (self.count + 1, capacity);
                                   return true;
                               } };
};

Counts clapCounts (bool editorOpen, Automation automation)
{
    ClapTestHost::Instance a;
    EXPECT_TRUE (a.ready());
    if (! a.ready())
        return {};
    EXPECT_TRUE (a.plugin->activate (a.plugin, 48000, 1, blockSize));
    a.plugin->start_processing (a.plugin);

    HostWindow window;
    if (editorOpen)
    {
        EXPECT_TRUE (a.gui->create (a.plugin, CLAP_WINDOW_API_X11, false));
        clap_window_t parent { CLAP_WINDOW_API_X11, {} };
        parent.x11 = (clap_xwnd) (uintptr_t) window.getWindowHandle();
        EXPECT_TRUE (a.gui->set_parent (a.plugin, &parent));
        a.gui->show (a.plugin);
    }

    // Every block's events are made before the audio thread starts.
    const uint32_t count = a.params->count (a.plugin);
    std::vector<ClapTestHost::Events> events ((size_t) numBlocks);
    for (int k = 0; k < numBlocks; ++k)
    {
        const double x = (double) (k % 37) / 36.0;
        if (automation == Automation::everything)
        {
            for (uint32_t i = 0; i + 1 < count; ++i) // all but the host bypass
            {
                const auto info = a.info (i);
                events[(size_t) k].add (info.id, info.min_value + x * (info.max_value - info.min_value), (uint32_t) (i * 16));
            }
        }
        else
        {
            events[(size_t) k].add (a.id ("Pre Gain"), 18.0 + 60.0 * x);
            if (k % 50 == 25)
                events[(size_t) k].add (a.id ("Power"), (k / 50) % 2 == 0 ? 0.0 : 1.0, 100);
        }
    }
    juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
    for (int n = 0; n < blockSize; ++n)
    {
        input.setSample (0, n, 0.3f * std::sin (0.05f * (float) n));
        input.setSample (1, n, 0.3f * std::cos (0.05f * (float) n));
    }
    FixedOutput sent;

    const auto counts = runOnAudioThread (
        [&] (int k, Counts& total) {
            const float* in[2] = { input.getReadPointer (0), input.getReadPointer (1) };
            float* out[2] = { output.getWritePointer (0), output.getWritePointer (1) };
            clap_audio_buffer_t inBuffer { const_cast<float**> (in), nullptr, 2, 0, 0 };
            clap_audio_buffer_t outBuffer { out, nullptr, 2, 0, 0 };
            clap_process_t p {};
            p.frames_count = blockSize;
            p.audio_inputs = &inBuffer;
            p.audio_outputs = &outBuffer;
            p.audio_inputs_count = p.audio_outputs_count = 1;
            p.in_events = &events[(size_t) k].list;
            p.out_events = &sent.list;
            ScopedRealtimeWatch watch;
            a.plugin->process (a.plugin, &p);
            total.add (watch);
        },
        [&] {
            if (editorOpen)
                a.timer->on_timer (a.plugin, 1);
        });

    a.plugin->stop_processing (a.plugin);
    if (editorOpen)
        a.gui->destroy (a.plugin);
    a.plugin->deactivate (a.plugin);
    return counts;
}

//==============================================================================
Counts lv2Counts (bool editorOpen, Automation automation)
{
    Lv2TestHost::Lv2World lv2;
    EXPECT_NE (lv2.plugin, nullptr);
    if (lv2.plugin == nullptr)
        return {};
    Lv2TestHost::Lv2Instance host (lv2, 48000, blockSize);
    EXPECT_NE (host.instance, nullptr);
    if (host.instance == nullptr)
        return {};

    HostWindow window;
    void* library = nullptr;
    const LV2UI_Descriptor* ui = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2_Feature instanceAccess { "http://lv2plug.in/ns/ext/instance-access", lilv_instance_get_handle (host.instance) };
    LV2_Feature parent { LV2_UI__parent, window.getWindowHandle() };
    const LV2_Feature* features[] = { &instanceAccess, &parent, &host.mapFeature, nullptr };
    if (editorOpen)
    {
        const auto binary = juce::File (Artefacts::lv2Folder()).getChildFile ("Morvane.lv2/Morvane.so").getFullPathName();
        library = dlopen (binary.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        using UiEntry = const LV2UI_Descriptor* (*) (uint32_t);
        ui = library != nullptr ? reinterpret_cast<UiEntry> (dlsym (library, "lv2ui_descriptor")) (0) : nullptr;
        EXPECT_NE (ui, nullptr);
        if (ui == nullptr)
            return {};
        LV2UI_Widget widget = nullptr;
        const auto write = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
        handle = ui->instantiate (ui, MORVANE_LV2_URI, binary.toRawUTF8(), write, nullptr, &widget, features);
        EXPECT_NE (handle, nullptr);
        idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
    }

    std::vector<uint32_t> parameterPorts;
    for (uint32_t i = 0; i < lv2.numPorts(); ++i)
        if (lv2.isA (i, LV2_CORE__ControlPort) && lv2.isA (i, LV2_CORE__InputPort) && lv2.symbol (i) != "enabled")
            parameterPorts.push_back (i);
    const auto gain = (size_t) host.portIndex ("pre_gain");
    const auto power = (size_t) host.portIndex ("power");

    const auto counts = runOnAudioThread (
        [&] (int k, Counts& total) {
            const float x = (float) (k % 37) / 36.0f;
            if (automation == Automation::everything)
            {
                for (const auto port : parameterPorts)
                {
                    const auto r = lv2.range (port);
                    host.ports[port] = r[1] + x * (r[2] - r[1]);
                }
            }
            else
            {
                host.ports[gain] = 18.0f + 60.0f * x;
                if (k % 50 == 25)
                    host.ports[power] = (k / 50) % 2 == 0 ? 0.0f : 1.0f;
            }
            ScopedRealtimeWatch watch;
            lilv_instance_run (host.instance, blockSize);
            total.add (watch);
        },
        [&] {
            if (idle != nullptr)
                idle->idle (handle);
        });

    if (handle != nullptr)
        ui->cleanup (handle);
    if (library != nullptr)
        dlclose (library);
    return counts;
}
/** Every way of automating, with the editor closed and open: nothing counted. */
void expectNothingButAudio (Counts (*counts) (bool editorOpen, Automation))
{
    for (const bool editorOpen : { false, true })
        for (const auto automation : { Automation::gainAndPower, Automation::everything })
        {
            const auto counted = counts (editorOpen, automation);
            EXPECT_EQ (counted.total(), 0u) << counted << (editorOpen ? ", editor open" : ", editor closed")
                                            << (automation == Automation::everything ? ", every parameter every block"
                                                                                     : ", GAIN and Power");
        }
}
} // namespace

//==============================================================================
TEST (HostedRealtime, ClapProcessNeitherAllocatesNorLocksNorWrites)
{
    expectNothingButAudio (clapCounts);
}
TEST (HostedRealtime, Lv2RunNeitherAllocatesNorLocksNorWrites)
{
    expectNothingButAudio (lv2Counts);
}

namespace
{
/** JUCE alone: a processor with a parameter state holding parameters of the same kinds as the
    plug-in's, and nothing of ours. What automating it costs is what JUCE's classes take. */
struct BareJuceProcessor : juce::AudioProcessor
{
    juce::AudioProcessorValueTreeState state;

    explicit BareJuceProcessor (const juce::Array<juce::AudioProcessorParameter*>& like)
        : state (*this, nullptr, "OK", layoutLike (like))
    {}

    static juce::AudioProcessorValueTreeState::ParameterLayout
    layoutLike (const juce::Array<juce::AudioProcessorParameter*>& like)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (auto* p : like)
        {
            const juce::ParameterID id { "p" + juce::String (p->getParameterIndex()), 1 };
            // Every value as the host sets it, as the plug-in's parameters (its switches too) keep it.
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, id.getParamID(),
                                                                     juce::NormalisableRange<float> (0.0f, 1.0f), p->getValue()));
        }
        return layout;
    }

    const juce::String getName() const override { return "bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** Automates every parameter every block as JUCE's VST3 wrapper applies host automation (with
    setValueNotifyingHost on the audio thread), then processes the block. */
Counts automateAsJucesVst3WrapperDoes (juce::AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    return runOnAudioThread (
        [&] (int k, Counts& total) {
            buffer.clear();
            ScopedRealtimeWatch watch;
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost ((float) ((k + parameter->getParameterIndex()) % 37) / 36.0f);
            processor.processBlock (buffer, midi);
            total.add (watch);
        },
        [] {});
}
} // namespace

TEST (HostedRealtime, Vst3AutomationCostsOnlyWhatJucesOwnClassesTake)
{
    // JUCE's VST3 wrapper applies each automation point with setValueNotifyingHost, which takes
    // the parameter's listener lock, and JUCE's parameter state takes its own for each value
    // that moved. The plug-in, editor closed or open, adds nothing to what JUCE alone takes.
    MorvaneInstance reference;
    BareJuceProcessor bare (reference.processor.getParameters());
    bare.prepareToPlay (48000, blockSize);
    const auto juceAlone = automateAsJucesVst3WrapperDoes (bare);
    EXPECT_EQ (juceAlone.allocations + juceAlone.frees + juceAlone.writes, 0u) << juceAlone;
    EXPECT_GE (juceAlone.locks, (size_t) (numBlocks * bare.getParameters().size())) << "one lock a point at least";

    for (const bool editorOpen : { false, true })
    {
        MorvaneInstance instance;
        instance.processor.prepareToPlay (48000, blockSize);
        std::unique_ptr<juce::AudioProcessorEditor> editor (editorOpen ? instance.processor.createEditorIfNeeded() : nullptr);
        const auto ours = automateAsJucesVst3WrapperDoes (instance.processor);
        EXPECT_EQ (ours.locks, juceAlone.locks)
            << (editorOpen ? "editor open: " : "editor closed: ") << ours << "; JUCE alone: " << juceAlone;
        EXPECT_EQ (ours.allocations + ours.frees + ours.writes, 0u) << (editorOpen ? "editor open: " : "editor closed: ") << ours;
    }
}
