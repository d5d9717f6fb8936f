/*
 * Builds the manual's preset table by creating one processor instance per factory preset through
 * Probe and reading each parameter's display text as a host would show it. A reference probe with
 * preset -1 loads no preset, so it supplies the parameter list and the default texts. A parameter
 * gets a column only if some preset's text differs from its default. All names and values go
 * through escaped before they enter the HTML.
 */
#include "tools/analyze/PresetTable.h"

#include "tools/analyze/Probe.h"

#include <algorithm>
#include <vector>

namespace Kestrune::Analyze
{
namespace
{
juce::String escaped (const juce::String& text)
{
    // The ampersand is replaced first, so the ampersands that &lt; and &gt; introduce are not
    // escaped a second time.
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
}
} // namespace

juce::String presetTableHtml()
{
    // Each preset's text of each parameter; a parameter every preset leaves at its default is
    // named once under the table instead of taking a column.
    Probe reference (48000.0, -1, {});
    auto& processor = reference.processor();
    const auto& parameters = processor.getParameters();
    std::vector<juce::StringArray> texts;
    for (int k = 0; k < processor.presetCount(); ++k)
    {
        // A new probe for each preset, so each row starts from a fresh instance rather than from
        // the previous preset's state.
        Probe probe (48000.0, k, {});
        juce::StringArray row;
        for (auto* p : probe.processor().getParameters())
            row.add (p->getCurrentValueAsText());
        texts.push_back (row);
    }
    std::vector<bool> varies;
    for (int i = 0; i < parameters.size(); ++i)
        varies.push_back (std::any_of (texts.begin(), texts.end(), [&] (const juce::StringArray& row) {
            return row[i] != parameters[i]->getCurrentValueAsText();
        }));

    juce::String html ("<table class=\"presets\">\n<tr><th>Preset</th>");
    for (int i = 0; i < parameters.size(); ++i)
        if (varies[(size_t) i])
            html << "<th>" << escaped (parameters[i]->getName (64)) << "</th>";
    html << "</tr>\n";
    for (int k = 0; k < processor.presetCount(); ++k)
    {
        html << "<tr><td>" << escaped (processor.preset (k).name) << "</td>";
        for (int i = 0; i < parameters.size(); ++i)
            if (varies[(size_t) i])
                html << "<td>" << escaped (texts[(size_t) k][i]) << "</td>";
        html << "</tr>\n";
    }
    html << "</table>\n";

    juce::StringArray alike;
    for (int i = 0; i < parameters.size(); ++i)
        if (! varies[(size_t) i])
            alike.add (escaped (parameters[i]->getName (64)) + " " + escaped (parameters[i]->getCurrentValueAsText()));
    if (! alike.isEmpty())
        html << "<p>Every factory preset leaves " << alike.joinIntoString (", ") << ".</p>\n";
    return html;
}

} // namespace Kestrune::Analyze
