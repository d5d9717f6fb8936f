// Writes the Turtle files of the LV2 bundle (manifest, plug-in and ports, UI, presets) from
// the plug-in's own parameter and preset tables. Run by the build: lv2-turtle <bundle folder>
// <binary file name>.
#include "framework/ProductInfo.h"
#include "framework/formats/HostedProcessor.h"
#include "framework/formats/lv2/Lv2Ports.h"
#include "framework/formats/lv2/Lv2PresetText.h"
#include "framework/files/AtomicFile.h"

#include <iostream>

namespace
{
using namespace Kestrune::Formats;

using Lv2::turtleNumber;
using Lv2::turtleString;

// Only three unit strings map to LV2 unit URIs. Any other unit gives an empty string, and the
// caller then writes no units:unit line.
juce::String unitOf (const char* unit)
{
    const juce::String u (unit);
    if (u == "dB")
        return "units:db";
    if (u == "Hz")
        return "units:hz";
    if (u == "%")
        return "units:pc";
    return {};
}

// Program 0 becomes the plug-in URI followed by ":preset0". The manifest and presets.ttl both
// build subjects through this function, so the two files name the same presets.
juce::String presetUri (int index)
{
    return Lv2::pluginUri() + ":preset" + juce::String (index);
}

const char* prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                       "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                       "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                       "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                       "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                       "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                       "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                       "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                       "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                       "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                       "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                       "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n\n";

// Lists the plug-in, its UI and one entry for each program, each pointing to the file that holds
// its details, so a host learns of them from the manifest alone.
juce::String manifest (HostedProcessor& hosted, const juce::String& binary)
{
    juce::String t (prefixes);
    t << "<" << Lv2::pluginUri() << ">\n    a lv2:Plugin ;\n    lv2:binary <" << binary
      << "> ;\n    rdfs:seeAlso <plugin.ttl> .\n\n";
    t << "<" << Lv2::uiUri() << ">\n    a ui:X11UI ;\n    ui:binary <" << binary << "> ;\n    rdfs:seeAlso <plugin.ttl> .\n\n";
    for (int p = 0; p < hosted.processor().getNumPrograms(); ++p)
        t << "<" << presetUri (p) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << Lv2::pluginUri() << "> ;\n    rdfs:label "
          << turtleString (hosted.processor().getProgramName (p)) << " ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    return t;
}

// Writes a port's opening bracket and its common fields but leaves the bracket open, so callers
// can add properties and then append the closing "    ]".
juce::String port (const juce::String& kinds, uint32_t index, const juce::String& symbol, const juce::String& name)
{
    juce::String t;
    t << "    [\n        a " << kinds << " ;\n        lv2:index " << (int) index << " ;\n        lv2:symbol "
      << turtleString (symbol) << " ;\n        lv2:name " << turtleString (name) << " ;\n";
    return t;
}

juce::String plugin (HostedProcessor& hosted)
{
    // Built the same way as the binary's Ports, so the indices written here are the ones connect
    // receives.
    const Lv2::Ports ports { hosted.numParameters() };
    const auto& product = Kestrune::productInfo();
    juce::String t (prefixes);
    // The second-lowest byte of versionCode becomes minorVersion and the lowest becomes
    // microVersion, so 0x010203 gives 2 and 3.
    t << "<" << Lv2::pluginUri() << ">\n"
      << "    a lv2:Plugin, lv2:SimulatorPlugin, doap:Project ;\n"
      << "    doap:name " << turtleString (product.name) << " ;\n"
      << "    rdfs:comment " << turtleString (product.description) << " ;\n"
      << "    doap:license <" << product.licenseUri << "> ;\n"
      << "    doap:maintainer [ foaf:name " << turtleString (product.manufacturer) << " ; foaf:homepage <"
      << product.manufacturerWebsite << "> ; foaf:mbox <mailto:" << product.maintainerEmail << "> ] ;\n"
      << "    lv2:minorVersion " << product.versionCode / 0x100 % 0x100 << " ;\n"
      << "    lv2:microVersion " << product.versionCode % 0x100 << " ;\n"
      << "    lv2:requiredFeature urid:map ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable, opts:options, bufsz:boundedBlockLength ;\n"
      << "    opts:supportedOption bufsz:maxBlockLength ;\n"
      << "    lv2:extensionData state:interface ;\n"
      << "    ui:ui <" << Lv2::uiUri() << "> ;\n"
      << "    lv2:port\n";

    juce::StringArray entries;
    // Stereo ports are "in_l" and "Input Left" and so on; a mono port is "in" and "Input".
    const bool stereo = ports.numAudio == 2;
    const char* sides[] = { " Left", " Right" };
    const char* sideSymbols[] = { "_l", "_r" };
    // With one channel, input "in" is port 0 and output "out" is port 1. With two channels, in_l
    // and in_r are 0 and 1, and out_l and out_r are 2 and 3.
    for (uint32_t c = 0; c < ports.numAudio; ++c)
        entries.add (port ("lv2:InputPort, lv2:AudioPort", ports.audioInput (c),
                           juce::String ("in") + (stereo ? sideSymbols[c] : ""),
                           juce::String ("Input") + (stereo ? sides[c] : ""))
                     + "    ]");
    for (uint32_t c = 0; c < ports.numAudio; ++c)
        entries.add (port ("lv2:OutputPort, lv2:AudioPort", ports.audioOutput (c),
                           juce::String ("out") + (stereo ? sideSymbols[c] : ""),
                           juce::String ("Output") + (stereo ? sides[c] : ""))
                     + "    ]");

    // In index order: the parameters of the first release, the bypass and the latency, the later
    // ones up to the free-wheeling port, the port, the rest.
    const auto addParameter = [&] (int i) {
        const auto& range = hosted.range (i);
        const auto& parameter = hosted.parameter (i);
        // The port symbol comes from the parameter's name, cut to 64 characters, through the same
        // portSymbol that presetTurtle uses, so preset entries match these ports.
        auto e = port ("lv2:InputPort, lv2:ControlPort", ports.control (i), Lv2::portSymbol (parameter.getName (64)),
                       parameter.getName (64));
        e << "        lv2:default " << turtleNumber (hosted.defaultControlValue (i)) << " ;\n"
          << "        lv2:minimum " << turtleNumber (range.minimum) << " ;\n"
          << "        lv2:maximum " << turtleNumber (range.maximum) << " ;\n";
        // A switch is marked toggled; any other range with more than one step is marked integer
        // and enumeration.
        if (range.isSwitch())
            e << "        lv2:portProperty lv2:toggled ;\n";
        else if (range.steps > 1)
            e << "        lv2:portProperty lv2:integer, lv2:enumeration ;\n";
        if (range.steps > 0)
        {
            juce::StringArray points;
            // There are steps + 1 points. Each is labelled with the parameter's text at normalised
            // s / steps and valued at range.plain of it, so 2 steps give points at 0, 0.5 and 1
            // normalised.
            for (int s = 0; s <= range.steps; ++s)
                points.add ("[ rdfs:label " + turtleString (parameter.getText ((float) s / (float) range.steps, 64))
                            + " ; rdf:value " + turtleNumber (range.plain ((float) s / (float) range.steps)) + " ]");
            e << "        lv2:scalePoint " << points.joinIntoString (", ") << " ;\n";
        }
        if (const auto unit = unitOf (range.unit); unit.isNotEmpty())
            e << "        units:unit " << unit << " ;\n";
        entries.add (e + "    ]");
    };
    // Ports are written in index order, which is why the parameters are split around the fixed
    // ports here.
    for (int i = 0; i < ports.numBeforeBypass; ++i)
        addParameter (i);

    // Marked as lv2:enabled, so a host treats 0 as bypass; run reads it the same way.
    entries.add (port ("lv2:InputPort, lv2:ControlPort", ports.enabled(), "enabled", "Enabled")
                 + "        lv2:default 1 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n"
                   "        lv2:designation lv2:enabled ;\n        lv2:portProperty lv2:toggled, lv2:integer ;\n    ]");
    // An output the host reads for the delay that run writes from latencySamples, declared as 0 to
    // 1024 frames.
    entries.add (port ("lv2:OutputPort, lv2:ControlPort", ports.latency(), "latency", "Latency")
                 + "        lv2:minimum 0 ;\n        lv2:maximum 1024 ;\n        lv2:designation lv2:latency ;\n        "
                   "lv2:portProperty lv2:reportsLatency, lv2:integer, pprop:notOnGUI ;\n"
                   "        units:unit units:frame ;\n    ]");
    // Parameters added after the first release go after the latency port, up to the free-wheeling
    // port.
    for (int i = ports.numBeforeBypass; i < ports.numBeforeFreeWheeling; ++i)
        addParameter (i);
    // Marked as lv2:freeWheeling; run passes a value above 0.5 to setNonRealtime.
    entries.add (port ("lv2:InputPort, lv2:ControlPort", ports.freeWheeling(), "free_wheeling", "Free-wheeling")
                 + "        lv2:default 0 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n"
                   "        lv2:designation lv2:freeWheeling ;\n"
                   "        lv2:portProperty lv2:toggled, lv2:integer, pprop:notOnGUI ;\n    ]");
    // Parameters added after the free-wheeling port come last, so no earlier port index moves.
    for (int i = ports.numBeforeFreeWheeling; i < hosted.numParameters(); ++i)
        addParameter (i);
    // Port entries are separated by " ,\n" and the plug-in subject ends with a period.
    t << entries.joinIntoString (" ,\n") << " .\n\n";

    // The UI requires instance access, which is how it reaches the Lv2Plugin in the same binary.
    t << "<" << Lv2::uiUri() << ">\n"
      << "    a ui:X11UI ;\n"
      << "    lv2:requiredFeature <http://lv2plug.in/ns/ext/instance-access>, ui:idleInterface, ui:parent ;\n"
      << "    lv2:optionalFeature ui:resize, ui:touch, ui:noUserResize, opts:options, urid:map ;\n"
      << "    opts:supportedOption ui:scaleFactor ;\n"
      << "    lv2:extensionData ui:idleInterface, opts:interface .\n";
    return t;
}

// Each program's values come from presetControlValue for every parameter in parameter order, which
// is the order presetTurtle expects.
juce::String presets (HostedProcessor& hosted)
{
    juce::String t (prefixes);
    auto& processor = hosted.processor();
    for (int p = 0; p < processor.getNumPrograms(); ++p)
    {
        std::vector<float> values;
        for (int i = 0; i < hosted.numParameters(); ++i)
            values.push_back (hosted.presetControlValue (p, i));
        t << Lv2::presetTurtle ("<" + presetUri (p) + ">", processor.getProgramName (p), processor, values) << "\n";
    }
    return t;
}

bool write (const juce::File& file, const juce::String& text)
{
    // A failed write is reported on standard error with the error message, and the caller stops.
    if (const auto written = Kestrune::writeTextAtomically (file, text); written.failed())
    {
        std::cerr << "lv2-turtle: " << written.getErrorMessage() << "\n";
        return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: lv2-turtle <bundle folder> <binary file name>\n";
        return 2;
    }
    // A relative bundle path is resolved from the working directory the build runs in.
    const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! bundle.createDirectory())
    {
        std::cerr << "lv2-turtle: cannot create " << bundle.getFullPathName() << "\n";
        return 1;
    }
    // Constructed only to read the parameter and program tables; no audio is processed.
    HostedProcessor hosted (juce::AudioProcessor::wrapperType_LV2);
    // && stops at the first failed write, so the later files are skipped. The exit code is then 1;
    // wrong usage gives 2.
    const bool written = write (bundle.getChildFile ("manifest.ttl"), manifest (hosted, argv[2]))
                         && write (bundle.getChildFile ("plugin.ttl"), plugin (hosted))
                         && write (bundle.getChildFile ("presets.ttl"), presets (hosted));
    return written ? 0 : 1;
}
