/*
 * Holds the host's component handler, counting a reference to it, and sends parameter values
 * straight to the host. setHandler takes a reference on the new handler and releases the one it
 * replaces, and the destructor releases whichever remains. tell maps each parameter to the id the
 * wrapper uses and sends a begin, perform and end edit for it.
 */
#include "framework/base_processor/Vst3HostEdits.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

namespace Kestrune
{
namespace
{
// The wrapper hands over the host's IComponentHandler itself, as its FUnknown base.
Steinberg::Vst::IComponentHandler* asHandler (Steinberg::FUnknown* unknown)
{
    return static_cast<Steinberg::Vst::IComponentHandler*> (unknown);
}

/** The id JUCE's VST3 wrapper gives a parameter: its id's hash, without the sign bit. */
Steinberg::Vst::ParamID vst3Id (const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    // A parameter without a string id falls back to its index.
    const auto hash = withId != nullptr ? (Steinberg::Vst::ParamID) withId->getParameterID().hashCode()
                                        : (Steinberg::Vst::ParamID) parameter.getParameterIndex();
    // Clearing the top bit gives the same id the wrapper registered. Any other id would edit a
    // parameter the host does not know.
    return hash & 0x7fffffffu;
}
} // namespace

Vst3HostEdits::~Vst3HostEdits()
{
    setHandler (nullptr);
}

void Vst3HostEdits::setHandler (Steinberg::FUnknown* handler)
{
    // The reference is taken before the handler is published, so any thread that loads it finds it
    // already held.
    if (handler != nullptr)
        handler->addRef();
    if (auto* previous = componentHandler.exchange (handler))
        previous->release();
}

bool Vst3HostEdits::canTellNow() const noexcept
{
    return componentHandler.load() != nullptr && ! juce::MessageManager::existsAndIsCurrentThread();
}

void Vst3HostEdits::tell (juce::AudioProcessorParameter* const* parameters, int count) const
{
    auto* unknown = componentHandler.load();
    if (unknown == nullptr)
        return;
    auto* handler = asHandler (unknown);
    for (int k = 0; k < count; ++k)
    {
        auto* p = parameters[k];
        const auto id = vst3Id (*p);
        handler->beginEdit (id);
        handler->performEdit (id, (double) p->getValue());
        handler->endEdit (id);
    }
}

} // namespace Kestrune
