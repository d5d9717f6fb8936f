#pragma once

#include "tools/render/RenderOptions.h"

#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/ValueTextCheck.h"

#include <functional>

namespace Kestrune::Render
{
/** The lowest rate of a file the renderer takes: that of audio files and interfaces. The highest
    is the plug-in's own (productInfo().maxSampleRate). */
constexpr double minSampleRate = 8000.0;

/** Writes the settings into the processor's parameters, in order, as a host restoring a session
    would (no program change). Returns an error text, empty on success. */
juce::String applySettings (BaseProcessor& processor, const std::vector<Setting>& settings);

/** The parameters (ID, default, value text) in host order, then the factory presets. */
juce::String describe (BaseProcessor& processor);

/** What a render tells the person running it besides its result. */
struct Report
{
    std::function<void (double)> progress;             // the finished fraction, now and then
    std::function<void (const juce::String&)> warning; // something the user should know
};

/** Runs INPUT through a new plug-in instance into OUTPUT (32-bit float WAV). OUTPUT is checked
    before anything is read (see planOutput) and appears only complete: it is written beside the
    target and moved over it at the end. The input's header is checked against its bytes first
    (see probeInput): no more frames are rendered than the file holds, a file cut short renders
    what it holds with a warning. Returns an error text, empty on success. */
juce::String renderFile (const Options& options, const Report& report);

} // namespace Kestrune::Render
