// morvane-snapshot: PNG pictures of the editor at its logical size, for people to look at.
//
//   morvane-snapshot OUT_DIR
//
// writes editor-default.png, editor-about.png, editor-tiny-monster.png (the preset applied,
// loud audio processed, the lamp lit), editor-presets-ab.png (then slot B, TRIM changed: the
// browser marks the preset), editor-gain-staging.png (then Auto Level on and Mix at 60 %) and
// editor-quality.png (then Quality High and HQ RENDER on, in the bar).
// No display is needed.
#include "framework/gui/BaseEditor.h"
#include "framework/base_processor/PluginInstance.h"
#include "tools/common/AtomicFiles.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
void processLoudAudio (juce::AudioProcessor& processor)
{
    processor.prepareToPlay (48000, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 512; ++n)
                buffer.setSample (c, n, 0.9f * (float) std::sin (2 * M_PI * 220 * (block * 512 + n) / 48000.0));
        processor.processBlock (buffer, midi);
    }
}
/** Writes one picture; on failure says why. After one fails the rest are not written. */
bool write (const juce::File& file, const juce::Image& image)
{
    const auto written = Kestrune::Tools::writePngAtomically (file, image);
    if (written.failed())
        std::fprintf (stderr, "morvane-snapshot: error: %s\n", written.getErrorMessage().toRawUTF8());
    return written.wasOk();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const char* const usage = "usage: morvane-snapshot OUT_DIR\n";
    if (argc == 2 && (std::strcmp (argv[1], "--help") == 0 || std::strcmp (argv[1], "-h") == 0))
    {
        std::printf ("%sWrites PNG pictures of the editor into OUT_DIR.\n", usage);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') // an option it does not know is no folder to write into
    {
        std::fprintf (stderr, "%s", usage);
        return 2;
    }
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! out.createDirectory())
    {
        std::fprintf (stderr, "morvane-snapshot: error: cannot create %s\n", out.getFullPathName().toRawUTF8());
        return 2;
    }

    const auto processor = Kestrune::createPluginInstance();
    bool ok = true;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        auto& base = dynamic_cast<Kestrune::BaseEditor&> (*editor);
        ok = ok && write (out.getChildFile ("editor-default.png"), editor->createComponentSnapshot (editor->getLocalBounds()));
        base.about.toFront (false);
        ok = ok && write (out.getChildFile ("editor-about.png"), editor->createComponentSnapshot (editor->getLocalBounds()));
    }
    {
        processor->prepareToPlay (48000, 512);
        processor->disarmSessionProgramGuard(); // a user's choice, not a session's restore
        processor->setCurrentProgram (5);
        processLoudAudio (*processor);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        dynamic_cast<Kestrune::BaseEditor&> (*editor).timerCallback();
        ok = ok
             && write (out.getChildFile ("editor-tiny-monster.png"), editor->createComponentSnapshot (editor->getLocalBounds()));

        // The browser and A/B at work: slot B active, its TRIM turned down from the preset's.
        auto& presets = dynamic_cast<Kestrune::BaseEditor&> (*editor).presetBrowser;
        presets.slotBButton.onClick();
        processor->getParameters()[6]->setValueNotifyingHost (0.4f);
        dynamic_cast<Kestrune::BaseEditor&> (*editor).timerCallback();
        ok = ok && write (out.getChildFile ("editor-presets-ab.png"), editor->createComponentSnapshot (editor->getLocalBounds()));

        // Gain staging: the level matched and the blend part dry.
        processor->parameterState.getParameter ("Auto Level")->setValueNotifyingHost (1.0f);
        processor->parameterState.getParameter ("Mix")->setValueNotifyingHost (0.6f);
        processLoudAudio (*processor);
        dynamic_cast<Kestrune::BaseEditor&> (*editor).timerCallback();
        ok = ok
             && write (out.getChildFile ("editor-gain-staging.png"), editor->createComponentSnapshot (editor->getLocalBounds()));

        // The quality settings in the bar: High, and High for renders too.
        processor->parameterState.getParameter ("Quality")->setValueNotifyingHost (1.0f);
        processor->parameterState.getParameter ("Render Quality")->setValueNotifyingHost (1.0f);
        dynamic_cast<Kestrune::BaseEditor&> (*editor).timerCallback();
        ok = ok && write (out.getChildFile ("editor-quality.png"), editor->createComponentSnapshot (editor->getLocalBounds()));
    }
    return ok ? 0 : 2;
}
