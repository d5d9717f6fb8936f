#include "framework/formats/lv2/Lv2PresetText.h"

#include "framework/base_processor/BaseProcessor.h"
#include "framework/formats/lv2/Lv2Ports.h"

#include <charconv>

namespace Kestrune::Formats::Lv2
{
juce::String turtleNumber (float v)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), v).ptr;
    juce::String s (text, (size_t) (end - text));
    if (! s.containsAnyOf (".eE"))
        s << ".0";
    return s;
}

juce::String turtleString (const juce::String& s)
{
    return "\"" + s.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

juce::String presetTurtle (const juce::String& subject, const juce::String& label, const BaseProcessor& processor,
                           const std::vector<float>& controlValues)
{
    juce::String t;
    t << subject << "\n    a pset:Preset ;\n    lv2:appliesTo <" << pluginUri() << "> ;\n    rdfs:label " << turtleString (label)
      << " ;\n    lv2:port ";
    juce::StringArray ports;
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < processor.parameterCount() && i < (int) controlValues.size(); ++i)
        ports.add ("[ lv2:symbol " + turtleString (portSymbol (parameters[i]->getName (64))) + " ; pset:value "
                   + turtleNumber (controlValues[(size_t) i]) + " ]");
    t << ports.joinIntoString (",\n        ") << " .\n";
    return t;
}

} // namespace Kestrune::Formats::Lv2
