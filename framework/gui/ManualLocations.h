#pragma once

#include <juce_core/juce_core.h>

namespace Kestrune
{
/** Where a local copy of the product's manual ("<Name>_Manual.pdf") is looked for, in order:
    - the documentation folder of the prefix the running binary is installed under (a plug-in in
      <prefix>/lib/<format>/... or a program in <prefix>/bin: <prefix>/share/doc/<name>/);
    - the manual built in the build tree, when the binary runs from that tree;
    - the system's documentation folders (/usr/share/doc/<name>, /usr/local/share/doc/<name>);
    - the maker's manual folder.
    `runningBinary` is the plug-in module or program; `buildTree` the folder it was built in. */
juce::Array<juce::File> manualLocations (const juce::String& productName, const juce::File& runningBinary,
                                         const juce::File& buildTree);

/** The first of the locations that is a file, or a default File when none is. */
juce::File firstExisting (const juce::Array<juce::File>& locations);

} // namespace Kestrune
