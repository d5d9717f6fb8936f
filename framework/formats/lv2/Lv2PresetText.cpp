/*
 * Builds Turtle text for LV2 presets. turtleNumber and turtleString produce literals, and
 * presetTurtle joins them into one preset subject with a port entry for each parameter.
 */
#include "framework/formats/lv2/Lv2PresetText.h"

#include "framework/base_processor/BaseProcessor.h"
#include "framework/formats/lv2/Lv2Ports.h"

#include <charconv>

namespace Kestrune::Formats::Lv2
{
juce::String turtleNumber (float v)
{
    char text[32];
    // to_chars writes the shortest text that reads back to the same float, without the locale.
    // 2.0f comes out as "2" and gains ".0", while output with an exponent is kept as it is.
    const auto end = std::to_chars (text, text + sizeof (text), v).ptr;
    juce::String s (text, (size_t) (end - text));
    if (! s.containsAnyOf (".eE"))
        s << ".0";
    return s;
}

juce::String turtleString (const juce::String& s)
{
    // Turtle's rules for a quoted string: no quote, backslash, line feed or carriage return
    // stands as it is; the other control characters are escaped too, for every reader's sake.
    juce::String quoted ("\"");
    for (auto c : s)
    {
        if (c == '"' || c == '\\')
            quoted << "\\" << juce::String::charToString (c);
        else if (c == '\n')
            quoted << "\\n";
        else if (c == '\r')
            quoted << "\\r";
        else if (c == '\t')
            quoted << "\\t";
        else if (c < 0x20 || c == 0x7f)
            quoted << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4).toUpperCase();
        else
            quoted << juce::String::charToString (c);
    }
    return quoted + "\"";
}

juce::String presetTurtle (const juce::String& subject, const juce::String& label, const BaseProcessor& processor,
                           const std::vector<float>& controlValues)
{
    juce::String t;
    t << subject << "\n    a pset:Preset ;\n    lv2:appliesTo <" << pluginUri() << "> ;\n    rdfs:label " << turtleString (label)
      << " ;\n    lv2:port ";
    juce::StringArray ports;
    const auto& parameters = processor.getParameters();
    // Stops at the shorter of the parameter count and the values given: extra values are dropped,
    // and parameters without a value get no port entry.
    for (int i = 0; i < processor.parameterCount() && i < (int) controlValues.size(); ++i)
        ports.add ("[ lv2:symbol " + turtleString (portSymbol (parameters[i]->getName (64))) + " ; pset:value "
                   + turtleNumber (controlValues[(size_t) i]) + " ]");
    // Entries are separated by commas and the whole subject ends with a period, as one Turtle
    // statement.
    t << ports.joinIntoString (",\n        ") << " .\n";
    return t;
}

} // namespace Kestrune::Formats::Lv2
