// morvane-fuzz-seeds OUT_DIR: writes the seed corpora OUT_DIR/state, OUT_DIR/settings and
// OUT_DIR/preset.
#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/PluginInstance.h"

#include <juce_events/juce_events.h>

namespace
{
// Writes the marker int, then the UTF-8 byte length of the text, the text, and a zero byte: 8 + n
// + 1 bytes for n bytes of text.
void writeChunk (const juce::File& file, const juce::String& text)
{
    juce::MemoryOutputStream chunk;
    chunk.writeInt (0x21324356);
    chunk.writeInt ((int) text.getNumBytesAsUTF8());
    chunk.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    chunk.writeByte (0);
    file.replaceWithData (chunk.getData(), chunk.getDataSize());
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // Exactly one argument, the output folder, is required; anything else exits with 2.
    if (argc != 2)
        return 2;
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto state = out.getChildFile ("state"), settings = out.getChildFile ("settings"),
               presets = out.getChildFile ("preset");
    if (! state.createDirectory() || ! settings.createDirectory() || ! presets.createDirectory())
        return 2;

    std::unique_ptr<juce::AudioProcessor> processor = Kestrune::createPluginInstance();
    // A reference dynamic_cast throws std::bad_cast if the instance is no BaseProcessor.
    auto& base = dynamic_cast<Kestrune::BaseProcessor&> (*processor);
    for (int preset = 0; preset < base.presetCount(); ++preset)
    {
        // Each factory preset's values are applied by parameter index before the state is saved,
        // giving one state seed and one preset seed per preset.
        for (int i = 0; i < base.preset (preset).numValues; ++i)
            base.parameterState.getParameter (base.parameterId (i))->setValueNotifyingHost (base.preset (preset).values[i]);
        juce::MemoryBlock chunk;
        processor->getStateInformation (chunk);
        state.getChildFile ("preset" + juce::String (preset) + ".bin").replaceWithData (chunk.getData(), chunk.getSize());
        presets.getChildFile ("preset" + juce::String (preset) + ".xml").replaceWithText (base.userPresetText());

        if (preset == 0)
        {
            // This assumes the state chunk has writeChunk's layout. It skips the 8 header bytes
            // and drops the final byte, so a 109-byte chunk gives 100 bytes of text.
            const auto text = juce::String::fromUTF8 ((const char*) chunk.getData() + 8, (int) chunk.getSize() - 9);
            // Each variant is wrapped again by writeChunk, so its length field matches the edited
            // text.
            writeChunk (state.getChildFile ("lowercase.bin"), text.replace ("OK>", "ok>"));
            // Forms that once reached faults in JUCE's readers: a decoded attribute, a long exponent.
            writeChunk (state.getChildFile ("base64.bin"), text.replace ("<PARAM ", "<PARAM base64:x=\"8.AAAA\" "));
            writeChunk (state.getChildFile ("exponent.bin"), text.replace ("value=\"", "value=\"1e1"));
            // Truncated states: 4 keeps only the marker, 9 keeps the header plus one byte of text,
            // and the last two cut the body in half and just before its end.
            for (size_t cut : { (size_t) 4, (size_t) 9, chunk.getSize() / 2, chunk.getSize() - 2 })
                state.getChildFile ("cut" + juce::String ((int) cut) + ".bin").replaceWithData (chunk.getData(), cut);
        }
    }

    // Settings seeds: CRLF line ends, a compact object, a number where a text is expected, and an
    // array instead of an object.
    const char* files[] = {
        "{\r\n  \"knob_mode\": \"circular\",\r\n  \"knob_sensitivity\": \"low\",\r\n  \"gui_size\": \"xxl\"\r\n}",
        "{\"knob_mode\": \"linear\", \"knob_sensitivity\": \"medium\", \"gui_size\": \"xs\"}",
        "{\"gui_size\": 2}",
        "[1, 2, 3]",
    };
    int n = 0;
    for (auto* text : files)
        settings.getChildFile ("settings" + juce::String (n++) + ".json").replaceWithText (text);
    return 0;
}
