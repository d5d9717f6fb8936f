/*
 * Turns the command-line arguments into Options and stops at the first mistake, whose message goes
 * in ParsedArguments::error. parseArguments walks the arguments once. --help, -h or --version end
 * the walk at once, and switches found in a table of member pointers set their flag. Value options
 * take the next argument, any other word starting with '--' is refused, and everything else is a
 * file name. --set, --text and --preset become Settings appended in command-line order, and
 * --block sets the block size. Exactly two file names are required unless --list was given.
 */
#include "tools/render/RenderOptions.h"

#include "framework/base_processor/NumberText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Kestrune::Render
{
namespace
{
/** A whole text (white space around it aside) that is one finite number. */
bool parseNumber (const juce::String& text, double& result)
{
    // Accepted only when scanNumber's length covers every character of the trimmed text, so spaces
    // around a number pass but characters after it fail.
    const auto utf8 = text.trim().toStdString();
    const auto number = scanNumber (utf8);
    result = number.value;
    // result is written even on failure; both callers test the return first and look at the number
    // only when it is true.
    return number.length > 0 && number.length == utf8.size() && std::isfinite (number.value);
}

/** Splits "ID=VALUE"; false when there is no '=' or no ID. */
bool splitAssignment (const juce::String& text, juce::String& id, juce::String& value)
{
    const int equals = text.indexOfChar ('=');
    // -1 means there is no '=' and 0 means the text starts with one; neither has an ID. Only the
    // first '=' splits, so "A=B=C" gives ID "A" and value "B=C".
    if (equals <= 0)
        return false;
    id = text.substring (0, equals).trim();
    // The value is left untrimmed here: readSetting trims a --text value, and parseNumber trims a
    // number itself.
    value = text.substring (equals + 1);
    return id.isNotEmpty();
}

/** The value of --block: a whole number of samples. Empty on success, otherwise the error. */
juce::String readBlockSize (const juce::String& value, int& blockSize)
{
    // 1 << 20 is 1048576, the limit the message names.
    constexpr double largestBlock = 1 << 20;
    double n = 0.0;
    // The range tests run before the (int) casts because || stops at the first failure, so a cast
    // never sees an out-of-range value; n != (int) n then refuses fractions such as 2.5.
    if (! parseNumber (value, n) || n < 1.0 || n > largestBlock || n != (double) (int) n)
        return "--block needs a whole number of samples from 1 to 1048576, not '" + value + "'";
    blockSize = (int) n;
    return {};
}

/** The value of --set (ID=a number from 0 to 1) or --text (ID=a value text). */
juce::String readSetting (const juce::String& option, const juce::String& value, Setting& setting)
{
    if (! splitAssignment (value, setting.id, setting.text))
        return option + " expects ID=VALUE, not '" + value + "'";
    if (option == "--text")
    {
        setting.kind = Setting::Kind::text;
        setting.text = setting.text.trim();
        return {};
    }
    double number = 0.0;
    // Both ends are included, so "0" and "1" pass, while "1.5" or "-0.1" give the error naming the
    // ID.
    if (! parseNumber (setting.text, number) || ! (number >= 0.0 && number <= 1.0))
        return "the value of '" + setting.id + "' must be a number from 0 to 1, not '" + setting.text + "'";
    setting.kind = Setting::Kind::value;
    setting.value = (float) number;
    return {};
}

/** INPUT and OUTPUT from the arguments that are not options. */
juce::String readFiles (const juce::StringArray& positional, Options& options)
{
    // With fewer than two names the message asks for both; with three or more it reports the
    // surplus.
    if (positional.size() != 2)
        return positional.size() < 2 ? "an INPUT and an OUTPUT file are needed" : "too many file names";
    // "new.wav/" names a folder, which a file must not be written in place of.
    if (positional[1].endsWithChar ('/') || (juce::File::getSeparatorChar() == '\\' && positional[1].endsWithChar ('\\')))
        return "OUTPUT '" + positional[1] + "' ends with a slash: it names a folder, not a file";
    options.input = positional[0];
    options.output = positional[1];
    return {};
}
} // namespace

juce::String usage()
{
    return "Usage: morvane-render INPUT OUTPUT [OPTION]...\n"
           "  or:  morvane-render --list\n";
}

juce::String helpText()
{
    // The exit status 2 described here is main's exitUsage.
    return usage()
           + "\n"
             "Runs INPUT (WAV or AIFF; mono or stereo) through the Morvane preamplifier, as a host\n"
             "would, and writes OUTPUT as a 32-bit float WAV at the input's rate. Nothing is written\n"
             "over OUTPUT until the whole render has succeeded.\n"
             "\n"
             "Options:\n"
             "  --preset NAME|FILE     start from a factory preset (its name or number; see --list)\n"
             "                         or from a user preset file\n"
             "  --set ID=VALUE         set a parameter to a normalised value from 0 to 1\n"
             "  --text ID=TEXT         set a parameter as its value text reads (\"54 dB\", \"On\")\n"
             "  --block N              process in blocks of N samples (default 512)\n"
             "  --double               process in double precision\n"
             "  --bypass               render the host-bypass path (the input, as late as processed)\n"
             "  --compensate-latency   drop the latency (32 samples at Standard quality), so OUTPUT\n"
             "                         lines up with INPUT\n"
             "  --list                 print the parameters, their values and the presets\n"
             "  --help                 print this help\n"
             "  --version              print the version\n"
             "\n"
             "Parameter ids and preset names with spaces are quoted: --set \"Pre Gain=0.6\".\n"
             "\n"
             "Exit status:\n"
             "  0 on success; 2 when the command line, a file or a setting is wrong, or OUTPUT cannot\n"
             "  be written whole (it is then left as it was).\n";
}

namespace
{
/** The options that are switches, and what each turns on. */
const std::pair<const char*, bool Options::*> switches[] = {
    { "--list", &Options::list },
    { "--double", &Options::doublePrecision },
    { "--bypass", &Options::bypass },
    { "--compensate-latency", &Options::compensateLatency },
};

// Each of these takes the next argument as its value, even one that starts with "--".
bool isValueOption (const juce::String& argument)
{
    return argument == "--block" || argument == "--preset" || argument == "--set" || argument == "--text";
}

/** An option that takes a value, with its value. */
juce::String readValueOption (const juce::String& option, const juce::String& value, Options& options)
{
    // --block adds no Setting; the other value options each append one after it is checked.
    if (option == "--block")
        return readBlockSize (value, options.blockSize);
    Setting setting;
    if (option == "--preset")
    {
        setting.kind = Setting::Kind::preset;
        setting.text = value; // a file's name as given: it may start or end with a space
    }
    else if (auto error = readSetting (option, value, setting); error.isNotEmpty())
        return error;
    options.settings.push_back (setting);
    return {};
}
} // namespace

ParsedArguments parseArguments (const juce::StringArray& arguments)
{
    ParsedArguments parsed;
    auto& options = parsed.options;
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // The first of these returns at once, so later arguments are never read and their mistakes
        // go unreported; "--help --version" prints the help.
        if (argument == "--help" || argument == "-h" || argument == "--version")
        {
            (argument == "--version" ? options.version : options.help) = true;
            return parsed;
        }
        const auto* switched = std::find_if (std::begin (switches), std::end (switches),
                                             [&] (const auto& entry) { return argument == entry.first; });
        // Repeating a switch just sets its flag again.
        if (switched != std::end (switches))
            options.*(switched->second) = true;
        else if (isValueOption (argument))
        {
            // A value option in last place has nothing to take.
            if (i + 1 >= arguments.size())
                parsed.error = argument + " needs a value";
            else
                parsed.error = readValueOption (argument, arguments[++i], options);
            if (parsed.error.isNotEmpty())
                return parsed;
        }
        else if (argument.startsWith ("--"))
        {
            // Only words starting with "--" are refused; "-x" or "-" fall through to the file
            // names.
            parsed.error = "unknown option " + argument;
            return parsed;
        }
        else
            positional.add (argument);
    }

    // --list needs no files, so the positional names are then not checked at all.
    if (! options.list)
        parsed.error = readFiles (positional, options);
    return parsed;
}

} // namespace Kestrune::Render
