#pragma once

#include "framework/files/DerivedFiles.h"
#include "framework/presets/UserPresetStore.h"

#include <juce_data_structures/juce_data_structures.h>

namespace Kestrune
{
class BaseProcessor;

/** The user's presets where hosts look for them, made from the user preset store (which stays
    the only source): an LV2 bundle, `PRODUCT-user-presets.lv2`, in the user's LV2 folder (one
    Turtle file a preset, listed in its manifest, labelled "Group / Name"), and one `.vstpreset`
    file a preset in the VST3 preset folder (`VENDOR/PRODUCT/[Group/]Name.vstpreset`, the state
    chunk inside). Both are brought in step with the store by `update`, which writes what is
    missing or stale and deletes the copies of presets no longer there; files of other programs,
    and copies made from another store, are never touched (DerivedFiles). */
namespace HostPresetCopies
{
struct Folders
{
    juce::File lv2Bundle;   // none: no LV2 copies
    juce::File vst3Presets; // none: no VST3 copies
    juce::String problem;   // why there are none, where the user should know
};

/** Where the copies go for a user: the LV2 bundle in `~/.lv2`, or in the first folder of
    `LV2_PATH` inside the home folder, which hosts search first; the VST3 presets in
    `~/.vst3/presets/VENDOR/PRODUCT`. `home` is the HOME variable: without an absolute path
    there, no copies are made (rather than ones in the root folder). */
Folders foldersFor (const juce::String& vendor, const juce::String& product, const char* home, const char* lv2Path);
/** The same from the environment; on Windows, the VST3 presets in
    `%USERPROFILE%\Documents\VST3 Presets\VENDOR\PRODUCT` and no LV2 copies. */
Folders folders();

/** What `update` needs of a plug-in instance, taken on the message thread; `update` may then run
    on any other, while the instance lives. */
struct Maker
{
    explicit Maker (const BaseProcessor& processor);

    const BaseProcessor& processor;
    juce::ValueTree state; // a copy of the instance's state tree, which the VST3 chunk holds
};

struct Outcome
{
    DerivedFiles::Outcome lv2, vst3;
    juce::StringArray unreadable; // store files that are not usable presets, left out

    /** What the user should be told: each folder where copies could not be made, and why; empty
        when all went well. */
    juce::StringArray problems (const Folders& folders) const;
};

/** Makes every usable preset of the store into both forms and brings the folders in step.
    `keepGoing` is asked between files (DerivedFiles::update). */
Outcome update (
    const UserPresetStore& store, const Maker& maker, const Folders& folders,
    const std::function<bool()>& keepGoing = [] { return true; });

/** The text every copy holds near its start, and no other program's file would. */
juce::String markOfCopies();

} // namespace HostPresetCopies
} // namespace Kestrune
