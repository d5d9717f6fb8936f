#pragma once

#include "RenderOptions.h"

#include "framework/base_processor/BaseProcessor.h"

#include <functional>

namespace Kestrune::Render
{
/** Writes the settings into the processor's parameters, in order, as a host restoring a session
    would (no program change). Returns an error text, empty on success. */
juce::String applySettings (BaseProcessor& processor, const std::vector<Setting>& settings);

/** The parameters (ID, default, value text) in host order, then the factory presets. */
juce::String describe (BaseProcessor& processor);

/** Runs INPUT through a new plug-in instance into OUTPUT (32-bit float WAV). The output file
    appears only complete: it is written beside the target and moved over it at the end.
    `progress` gets the finished fraction now and then. Returns an error text, empty on success. */
juce::String renderFile (const Options& options, const std::function<void (double)>& progress);

} // namespace Kestrune::Render
