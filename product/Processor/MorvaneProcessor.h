#pragma once

#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/ParameterLink.h"

#include <memory>

namespace Kestrune
{
class MorvaneDsp;

/** The Morvane plug-in instance: eight parameters, six factory presets and the gain-trim link
    on top of the framework's processor, driving a MorvaneDsp engine. */
class MorvaneProcessor : public BaseProcessor
{
public:
    /** Assembles a complete instance: engine attached, parameters registered, the state tree
        typed "OK", presets filled. This is what the plug-in formats get. */
    static std::unique_ptr<MorvaneProcessor> create();

    ~MorvaneProcessor() override;

    void createParameters() override;
    void createPresets() override;
    juce::AudioProcessorEditor* createEditor() override;

    /** Couples "Pre Gain" and "Trim"; the editor enables it during a right-button drag. */
    std::unique_ptr<ParameterLink> link;

    /** The engine, for a caller that chooses its instruction-set build. */
    MorvaneDsp& dspEngine() noexcept { return *engine; }

private:
    MorvaneProcessor() = default;

    std::unique_ptr<MorvaneDsp> engine;
};

} // namespace Kestrune
