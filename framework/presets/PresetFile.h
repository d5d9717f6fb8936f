#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

namespace Kestrune::PresetFile
{
/** A user preset is one small XML file:

        <?xml version="1.0" encoding="UTF-8"?>
        <KestrunePreset product="Morvane" format="1">
          <PARAM id="Pre Gain" value="0.5"/>
          ...
        </KestrunePreset>

    with the same PARAM entries as the host state, each parameter's normalised value (0 to 1) by
    its id. */
constexpr int formatVersion = 1;
inline constexpr const char* rootTag = "KestrunePreset";

/** A parameter's id and its normalised value. */
using Values = std::vector<std::pair<juce::String, float>>;

/** The text of a preset file holding `values`, every value written so that it reads back exactly. */
juce::String write (const juce::String& productName, const Values& values);

/** What reading a preset file gives: the values of the parameters it names (by index into `ids`),
    or why it cannot be used. */
struct Contents
{
    juce::String error; // empty when the file is usable
    std::vector<std::pair<int, float>> values;
};

/** Reads a preset file's bytes by the rules of a host state: expat, a size cap, no document type,
    only the first entry of each known id; unknown ids are ignored, a value that is no number
    leaves its parameter out, others are clamped to 0..1. A file of another product, of a newer
    format, that sets no parameter or that is not a preset at all gives an error and no values. */
Contents read (const void* data, size_t size, const juce::String& productName, const std::vector<std::string>& ids);

/** The same, from a file: only a regular file of at most the state's size limit is read (without
    waiting on a FIFO or reading a device); anything else is an error. */
Contents readFile (const juce::File& file, const juce::String& productName, const std::vector<std::string>& ids);

} // namespace Kestrune::PresetFile
