#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Kestrune::Render
{
/** One parameter setting from the command line, applied in the order given (later wins). */
struct Setting
{
    enum class Kind
    {
        preset, // a factory preset by name or number: `text`
        value,  // a parameter's own value 0..1: `id`, `value`
        text    // a value as typed into a host: `id`, `text`
    };

    Kind kind = Kind::value;
    juce::String id;
    juce::String text;
    float value = 0.0f;
};

struct Options
{
    juce::String input;
    juce::String output;
    std::vector<Setting> settings;
    int blockSize = 512;
    bool doublePrecision = false;
    bool bypass = false;
    bool compensateLatency = false;
    bool list = false;
    bool help = false;    // --help: print helpText() and stop
    bool version = false; // --version
};

/** Parses the arguments after the program name. On failure `error` says what is wrong. */
struct ParsedArguments
{
    Options options;
    juce::String error;
    bool ok() const { return error.isEmpty(); }
};

ParsedArguments parseArguments (const juce::StringArray& arguments);

juce::String usage();

/** What --help prints: the usage, then what the program does and every option. */
juce::String helpText();

} // namespace Kestrune::Render
