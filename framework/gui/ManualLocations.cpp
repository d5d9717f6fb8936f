/*
 * Builds the ordered list of places where a product's PDF manual may be, and picks the first of
 * them that exists. Callers pass the result of manualLocations straight to firstExisting.
 */
#include "framework/gui/ManualLocations.h"

namespace Kestrune
{
juce::Array<juce::File> manualLocations (const juce::String& productName, const juce::File& runningBinary,
                                         const juce::File& buildTree)
{
    const auto fileName = productName + "_Manual.pdf";
    const auto docFolder = productName.toLowerCase();
    juce::Array<juce::File> locations;

    // Walks up from the binary's folder to the nearest ancestor named lib or bin, and uses that
    // ancestor's parent as the prefix. For example, /opt/x/lib/vst3/P.vst3/Contents/... gives
    // /opt/x/share/doc/<name>/. If no such folder is found before the root, nothing is added.
    for (auto folder = runningBinary.getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
        if (folder.getFileName() == "lib" || folder.getFileName() == "bin")
        {
            locations.add (
                folder.getParentDirectory().getChildFile ("share/doc").getChildFile (docFolder).getChildFile (fileName));
            break;
        }

    // A default File means no build tree is known. The built copy is offered only while the binary
    // runs from inside that tree.
    if (buildTree != juce::File() && runningBinary.isAChildOf (buildTree))
        locations.add (buildTree.getChildFile ("docs").getChildFile (fileName));

    // addIfNotAlreadyThere stops an installation prefix of /usr or /usr/local from listing the
    // same file twice.
    for (const char* system : { "/usr/share/doc", "/usr/local/share/doc" })
        locations.addIfNotAlreadyThere (juce::File (system).getChildFile (docFolder).getChildFile (fileName));

#if JUCE_MAC
    const juce::File applications ("/Applications");
#else
    const auto applications = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory).getChildFile ("share/doc");
#endif
    // This folder names the file <Name>.pdf rather than <Name>_Manual.pdf.
    locations.add (applications.getChildFile ("Kestrune").getChildFile ("Manuals").getChildFile (productName + ".pdf"));
    return locations;
}

juce::File firstExisting (const juce::Array<juce::File>& locations)
{
    for (const auto& f : locations)
        if (f.existsAsFile())
            return f;
    return {};
}

} // namespace Kestrune
