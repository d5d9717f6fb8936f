#pragma once

#include "framework/presets/HostPresetCopiesUpdater.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <vector>

namespace Kestrune
{
class BaseProcessor;

/** What a plug-in instance remembers of presets for as long as it lives, and never saves in the
    host's state: which preset was loaded last (to show it, and to mark it changed), and the two
    A/B slots; and it keeps the hosts' copies of the user's presets in step. It survives the
    editor being closed. Message thread only. */
class PresetSession
{
public:
    /** The preset the values came from. */
    struct Loaded
    {
        enum class Kind
        {
            none,
            factory,
            user
        };
        Kind kind = Kind::none;
        int factoryIndex = -1;
        juce::File file;
        juce::String name;
        std::vector<float> values; // normalised, in parameter order
    };

    explicit PresetSession (BaseProcessor& owner);

    const Loaded& loaded() const noexcept { return current; }

    /** The values are now those of a factory preset, or of a user preset's file (whose values are
        taken as the processor holds them once it is loaded). */
    void loadedFactory (int index);
    void loadedUser (const juce::File& file);
    void loadedNothing();
    /** The loaded user preset's file has a new name; its values stay the loaded ones. */
    void renamedTo (const juce::File& file);

    /** Called after a preset is loaded or the loaded one renamed, whoever loaded it: a wrapper
        tells its host which preset the plug-in holds. */
    std::function<void()> onLoad;

    /** Has the copies hosts list of the user's presets brought in step with the store, away from
        the message thread (the updater is made at the first call, so an instance whose editor
        never opens has no thread for it). */
    void updateHostCopies();
    /** What the user should be told of those updates and has not been yet (a folder of copies
        that cannot be written, and why): each problem is told once while the instance lives. */
    juce::StringArray takeUntoldCopyProblems();
    /** Ends an update under way and waits for it; the owner calls it before it goes. */
    void stopHostCopies() { hostCopies.reset(); }
    /** The updater, once made; for tests that wait for it. */
    HostPresetCopiesUpdater* hostCopiesUpdater() noexcept { return hostCopies.get(); }

    /** True when some parameter is no longer at the loaded preset's value. */
    bool isModified() const;

    /** Catches up with what happened outside the editor: a program the host chose is loaded; after
        a restored state, the factory preset whose values it holds (or none). Call it often. */
    void followProcessor();

    //==============================================================================
    /** The slot the values are in (0 = A, 1 = B). */
    int activeSlot() const noexcept { return active; }
    /** Keeps the values in the slot they are in and sets those of the other, each parameter as
        one gesture. The other slot starts as a copy of the first. */
    void switchSlot();
    /** Puts the values into the other slot too. */
    void copyToOtherSlot();

private:
    std::vector<float> currentValues() const;

    BaseProcessor& processor;
    Loaded current;
    std::array<std::vector<float>, 2> slots;
    int active = 0;
    uint32_t programChangesSeen = 0, restoresSeen = 0;
    std::unique_ptr<HostPresetCopiesUpdater> hostCopies;
    juce::StringArray problemsTold, problemsUntold;
};

} // namespace Kestrune
