#include "tools/analyze/PresetTable.h"

#include "tools/analyze/Probe.h"

namespace Kestrune::Analyze
{
namespace
{
juce::String escaped (const juce::String& text)
{
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
}
} // namespace

juce::String presetTableHtml()
{
    juce::String html ("<table class=\"presets\">\n<tr><th>Preset</th>");
    Probe reference (48000.0, -1, {});
    auto& processor = reference.processor();
    for (auto* p : processor.getParameters())
        html << "<th>" << escaped (p->getName (64)) << "</th>";
    html << "</tr>\n";
    for (int k = 0; k < processor.presetCount(); ++k)
    {
        Probe probe (48000.0, k, {});
        html << "<tr><td>" << escaped (processor.preset (k).name) << "</td>";
        for (auto* p : probe.processor().getParameters())
            html << "<td>" << escaped (p->getCurrentValueAsText()) << "</td>";
        html << "</tr>\n";
    }
    return html + "</table>\n";
}

} // namespace Kestrune::Analyze
