/*
 * Tracks which preset is loaded, whether the values have moved from it, and two A/B slots of
 * values. `followProcessor` compares the processor's program-change and restore counters with the
 * counts seen so far, to notice loads made by the host. It also creates a HostPresetCopiesUpdater
 * on first use and passes on each distinct problem it reports once.
 */
#include "framework/presets/PresetSession.h"

#include "framework/ProductInfo.h"
#include "framework/base_processor/BaseProcessor.h"

#include <utility>

namespace Kestrune
{
PresetSession::PresetSession (BaseProcessor& owner) : processor (owner)
{
    // Counts taken now, so that changes from before this session are not treated as loads.
    programChangesSeen = processor.programChanges.load();
    restoresSeen = processor.restores.load();
}

void PresetSession::updateHostCopies()
{
    // Created on first use and then kept, so its worker thread is reused.
    if (hostCopies == nullptr)
        hostCopies =
            std::make_unique<HostPresetCopiesUpdater> (processor, UserPresetStore::folderFor (productInfo().name),
                                                       HostPresetCopies::folders(), [this] (const juce::StringArray& problems) {
                                                           // `problemsTold` keeps every problem ever seen, so a
                                                           // repeated problem is never queued again.
                                                           for (const auto& problem : problems)
                                                               if (problemsTold.addIfNotAlreadyThere (problem))
                                                                   problemsUntold.add (problem);
                                                       });
    hostCopies->request();
}

juce::StringArray PresetSession::takeUntoldCopyProblems()
{
    // Hands back the queued problems and leaves the queue empty.
    return std::exchange (problemsUntold, {});
}

std::vector<float> PresetSession::currentValues() const
{
    std::vector<float> values;
    for (const auto& entry : processor.currentValues())
        values.push_back (entry.second);
    return values;
}

void PresetSession::loadedFactory (int index)
{
    if (index < 0 || index >= processor.presetCount())
        return loadedNothing();
    const auto& preset = processor.preset (index);
    current = {
        Loaded::Kind::factory, index, {}, preset.name, std::vector<float> (preset.values, preset.values + preset.numValues)
    };
    if (onLoad != nullptr)
        onLoad();
}

void PresetSession::loadedUser (const juce::File& file)
{
    // A user preset's reference values are the values as they are now.
    current = { Loaded::Kind::user, -1, file, file.getFileNameWithoutExtension(), currentValues() };
    if (onLoad != nullptr)
        onLoad();
}

void PresetSession::renamedTo (const juce::File& file)
{
    current.file = file;
    current.name = file.getFileNameWithoutExtension();
    if (onLoad != nullptr)
        onLoad();
}

void PresetSession::loadedNothing()
{
    current = {};
}

bool PresetSession::isModified() const
{
    if (current.kind == Loaded::Kind::none)
        return false;
    const auto now = currentValues();
    // Compares exactly, and only up to the shorter of the two lists.
    for (size_t i = 0; i < now.size() && i < current.values.size(); ++i)
        if (now[i] != current.values[i])
            return true;
    return false;
}

void PresetSession::followProcessor()
{
    if (const auto changes = processor.programChanges.load(); changes != programChangesSeen)
    {
        programChangesSeen = changes;
        loadedFactory (processor.getCurrentProgram());
    }
    if (const auto restores = processor.restores.load(); restores != restoresSeen)
    {
        restoresSeen = restores;
        const auto now = currentValues();
        // After a restore the session is unmarked, unless the values exactly equal one factory
        // preset's, which is then marked loaded.
        loadedNothing();
        for (int i = 0; i < processor.presetCount(); ++i)
        {
            const auto& preset = processor.preset (i);
            // The four-iterator `std::equal` also requires equal lengths.
            if (std::equal (now.begin(), now.end(), preset.values, preset.values + preset.numValues))
                return loadedFactory (i);
        }
    }
}

void PresetSession::switchSlot()
{
    const int other = 1 - active;
    slots[(size_t) active] = currentValues();
    // On the first switch the other slot is empty, so it takes the current values and switching
    // changes nothing.
    if (slots[(size_t) other].empty())
        slots[(size_t) other] = slots[(size_t) active];
    std::vector<std::pair<int, float>> values;
    for (size_t i = 0; i < slots[(size_t) other].size(); ++i)
        values.emplace_back ((int) i, slots[(size_t) other][i]);
    active = other;
    processor.applyValues (values.data(), (int) values.size(), BaseProcessor::ChosenBy::user);
}

void PresetSession::copyToOtherSlot()
{
    // Overwrites the inactive slot without applying it.
    slots[(size_t) (1 - active)] = currentValues();
}

} // namespace Kestrune
