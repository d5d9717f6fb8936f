// morvane-icons OUT_DIR NAME: writes the embedded application icon at each of its sizes as
// OUT_DIR/<size>x<size>/apps/NAME.png, the layout of the desktop's hicolor icon theme. Run by
// the build for the install.
#include "resources/EmbeddedResources.h"
#include "resources/IconReader.h"
#include "tools/common/AtomicFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char** argv)
{
    // The arguments are checked before the GUI runtime starts; usage errors exit with 2, every
    // other failure with 1.
    if (argc != 3)
    {
        std::cerr << "usage: morvane-icons OUT_DIR NAME\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    int size = 0;
    const char* data = Kestrune::Resources::find (Kestrune::Resources::Table::common, "KestruneIcon_ico", size);
    const auto images = Kestrune::Resources::iconImages (data, (size_t) size);
    // No images means nothing to install, so the tool fails before creating any folder.
    if (images.empty())
    {
        std::cerr << "morvane-icons: the embedded icon holds no pictures\n";
        return 1;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    for (const auto& image : images)
    {
        // Each image is filed under its width alone, as in 48x48.
        const auto side = juce::String (image.getWidth());
        const auto file =
            folder.getChildFile (side + "x" + side).getChildFile ("apps").getChildFile (juce::String (argv[2]) + ".png");
        // The size folder and its apps folder are made as needed; one that already exists is fine.
        if (! file.getParentDirectory().createDirectory().wasOk())
        {
            std::cerr << "morvane-icons: cannot create " << file.getParentDirectory().getFullPathName() << "\n";
            return 1;
        }
        // The first failure ends the run; files already written for other sizes stay.
        if (const auto written = Kestrune::Tools::writePngAtomically (file, image); written.failed())
        {
            std::cerr << "morvane-icons: " << written.getErrorMessage() << "\n";
            return 1;
        }
    }
    return 0;
}
