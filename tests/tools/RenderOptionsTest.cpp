/*
 * Checks the renderer's command-line parsing and its number reading. parseArguments turns a word
 * list into options or an error message, and scanNumber reads a leading number from text.
 * checkValueText and checkValueTextInRange judge text typed for one plugin parameter. Most tests
 * build a juce::StringArray from literals and then compare option fields or look for a key phrase
 * in the error text. One test parses under a comma-decimal C locale, and the last test checks
 * typed values against the real processor's parameters.
 */
#include "framework/base_processor/PluginInstance.h"
#include "framework/base_processor/NumberText.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

using namespace Kestrune;
using namespace Kestrune::Render;

namespace
{
// Lets a test write its command line as a brace list of literals, keeping the words in the given
// order.
ParsedArguments parse (std::initializer_list<const char*> words)
{
    juce::StringArray arguments;
    for (auto* w : words)
        arguments.add (w);
    return parseArguments (arguments);
}
} // namespace

TEST (RenderOptions, DefaultsAndFlags)
{
    // With only the two positional names, every option keeps its default: a block of 512 samples
    // and all three flags off.
    const auto parsed = parse ({ "in.wav", "out.wav" });
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_EQ (parsed.options.input, "in.wav");
    EXPECT_EQ (parsed.options.output, "out.wav");
    EXPECT_EQ (parsed.options.blockSize, 512);
    EXPECT_FALSE (parsed.options.doublePrecision || parsed.options.bypass || parsed.options.compensateLatency);

    // Flags may come before, between or after the two names, and "--block" consumes the next word,
    // so "7" is not counted as a third name.
    const auto flags = parse ({ "--double", "in.wav", "--bypass", "out.wav", "--compensate-latency", "--block", "7" });
    ASSERT_TRUE (flags.ok()) << flags.error;
    EXPECT_TRUE (flags.options.doublePrecision && flags.options.bypass && flags.options.compensateLatency);
    EXPECT_EQ (flags.options.blockSize, 7);
    // "--list" alone parses without an INPUT or an OUTPUT.
    EXPECT_TRUE (parse ({ "--list" }).ok());
}

TEST (RenderOptions, SettingsKeepTheirOrder)
{
    // Presets, values and texts share one list in command-line order. The word after "=" is kept
    // as it stands, spaces and sign included, so "Trim=-12 dB" gives id "Trim" and text "-12 dB".
    const auto parsed = parse ({ "a", "b", "--preset", "Tiny Monster", "--set", "Pre Gain=0.6", "--text", "Trim=-12 dB" });
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    const auto& s = parsed.options.settings;
    ASSERT_EQ (s.size(), 3u);
    EXPECT_EQ (s[0].kind, Setting::Kind::preset);
    EXPECT_EQ (s[0].text, "Tiny Monster");
    EXPECT_EQ (s[1].kind, Setting::Kind::value);
    EXPECT_EQ (s[1].id, "Pre Gain");
    // 0.6 has no exact float form, so the float comparison allows for rounding.
    EXPECT_FLOAT_EQ (s[1].value, 0.6f);
    EXPECT_EQ (s[2].kind, Setting::Kind::text);
    EXPECT_EQ (s[2].id, "Trim");
    EXPECT_EQ (s[2].text, "-12 dB");
}

TEST (RenderOptions, MistakesAreNamed)
{
    // Each bad command line is paired with a phrase its error must contain, which pins which
    // mistake is reported without fixing the whole wording.
    const struct
    {
        std::initializer_list<const char*> words;
        const char* mentions;
    } cases[] = {
        { { "only-one.wav" }, "INPUT and an OUTPUT" },
        { { "a", "b", "c" }, "too many" },
        { { "a", "b", "--block", "0" }, "--block" },
        { { "a", "b", "--block", "-3" }, "--block" },
        { { "a", "b", "--block", "12x" }, "--block" },
        { { "a", "b", "--block" }, "needs a value" },
        { { "a", "b", "--set", "Pre Gain=1.5" }, "from 0 to 1" },
        { { "a", "b", "--set", "Pre Gain=-0.1" }, "from 0 to 1" },
        { { "a", "b", "--set", "Pre Gain=loud" }, "from 0 to 1" },
        { { "a", "b", "--set", "Pre Gain" }, "ID=VALUE" },
        { { "a", "b", "--text", "=3" }, "ID=VALUE" },
        { { "a", "b", "--frobnicate" }, "unknown option" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray arguments;
        for (auto* w : c.words)
            arguments.add (w);
        const auto parsed = parseArguments (arguments);
        // The joined words name the failing case in the test output.
        EXPECT_FALSE (parsed.ok()) << arguments.joinIntoString (" ");
        EXPECT_TRUE (parsed.error.contains (c.mentions)) << parsed.error;
    }
}

#if ! JUCE_WINDOWS // glibc's locales, made with localedef
TEST (RenderOptions, NumbersReadTheSameInEveryLocale)
{
    // A comma-decimal locale made from the system's locale sources, when they are installed.
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    // TemporaryFile only supplies an unused name; the folder is created here and removed by hand
    // further down.
    ASSERT_TRUE (folder.createDirectory());
    juce::ChildProcess localedef;
    if (! localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8",
                                               folder.getChildFile ("de_DE.UTF-8").getFullPathName() })
        || ! localedef.waitForProcessToFinish (60000) || localedef.getExitCode() != 0)
        GTEST_SKIP() << "localedef or the de_DE locale source is not installed";
    // setlocale looks up compiled locales in LOCPATH, so the de_DE locale built into the folder is
    // found without touching system locales.
    setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
    ASSERT_NE (std::setlocale (LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    ASSERT_EQ (std::strtod ("0.5", nullptr), 0.0) << "the locale reads a point as the end of the number";

    // The parse runs while the comma locale is active. "1e2" also shows that an exponent is
    // accepted for the block size, giving 100.
    const auto parsed = parse ({ "a", "b", "--set", "Pre Gain=0.5", "--block", "1e2" });
    // The locale and LOCPATH are restored before any assertion can return early, so a failure does
    // not leave later tests reading numbers with a comma.
    std::setlocale (LC_NUMERIC, "C");
    unsetenv ("LOCPATH");
    folder.deleteRecursively();
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_EQ (parsed.options.settings[0].value, 0.5f);
    EXPECT_EQ (parsed.options.blockSize, 100);
}
#endif

// length is the number of characters consumed, and 0 means no number was found. For example,
// "-.5x" consumes "-.5" for -0.5, "7e" consumes only "7" because no exponent digits follow, and
// "0x10" consumes only "0". The words inf and nan are refused, yet "1e999" is taken and overflows
// to infinity.
TEST (RenderOptions, NumberSyntax)
{
    const struct
    {
        const char* text;
        size_t length;
        double value;
    } cases[] = {
        { "48", 2, 48.0 }, { "-12.5 dB", 5, -12.5 }, { "+3", 2, 3.0 },        { ".5", 2, 0.5 },      { "-.5x", 3, -0.5 },
        { "5.", 2, 5.0 },  { "1e3dB", 3, 1000.0 },   { "2E-1", 4, 0.2 },      { "7e", 1, 7.0 },      { "1e999", 5, INFINITY },
        { "inf", 0, 0.0 }, { "nan", 0, 0.0 },        { "-infinity", 0, 0.0 }, { "garbage", 0, 0.0 }, { "", 0, 0.0 },
        { "-", 0, 0.0 },   { ".", 0, 0.0 },          { "+-1", 0, 0.0 },       { "0x10", 1, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto number = scanNumber (c.text);
        EXPECT_EQ (number.length, c.length) << c.text;
        // The value is only compared when something was read, since it carries no meaning at
        // length 0.
        if (c.length > 0)
        {
            EXPECT_EQ (number.value, c.value) << c.text;
        }
    }
}

TEST (RenderOptions, TypedValuesMustBeReadable)
{
    // The real processor is built so the checks use its actual ranges, units and choice names; the
    // reference dynamic_cast throws std::bad_cast if the instance is not a BaseProcessor.
    std::unique_ptr<juce::AudioProcessor> processor = Kestrune::createPluginInstance();
    auto& base = dynamic_cast<Kestrune::BaseProcessor&> (*processor);
    const auto parameter = [&] (const char* id) -> const juce::RangedAudioParameter& {
        return *base.parameterState.getParameter (id);
    };

    // Readable: hosts' text entry takes it (clamped to the range, as hosts clamp); in range: the
    // renderer's --text takes it too, and otherwise says why.
    const struct
    {
        const char* id;
        const char* text;
        bool readable, inRange;
        const char* mentions;
    } cases[] = {
        { "Pre Gain", "48", true, true, "" },
        { "Pre Gain", "48 dB", true, true, "" },
        { "Pre Gain", "4.8e1dB", true, true, "" },
        { "Pre Gain", "78 db", true, true, "" },
        { "Pre Gain", "78.004 dB", true, true, "" }, // shown as the end
        { "Pre Gain", "-1.5e1dB", true, false, "out of the range of 'Pre Gain', from 18.00 dB to 78.00 dB" },
        { "Pre Gain", "100 db", true, false, "out of the range" },
        { "Pre Gain", "200 dB", true, false, "out of the range" },
        { "Pre Gain", "17.9", true, false, "out of the range" },
        { "Mix", "150 %", true, false, "from 0 % to 100 %" },
        { "Mix", "-5 %", true, false, "out of the range" },
        { "Mix", "100 %", true, true, "" },
        { "Pre Drive", "2.5", true, true, "" },
        { "HP Freq", "80 Hz", true, true, "" },
        { "Power", "On", true, true, "" },
        { "Power", "Off", true, true, "" },
        { "Pre Gain", "garbage", false, false, "18.00 dB to 78.00 dB" },
        { "Pre Gain", "48 Hz", false, false, "in dB" },
        { "Pre Gain", "nan", false, false, "a number" },
        { "Pre Gain", "inf dB", false, false, "a number" },
        { "Trim", "1e999", false, false, "a number" },
        { "Pre Gain", "", false, false, "a number" },
        { "Pre Drive", "2 dB", false, false, "a number from" },
        { "Power", "of", false, false, "Off, On" },
        { "Power", "on", false, false, "Off, On" },
        { "Phase", "1", false, false, "Off, On" },
    };
    for (const auto& c : cases)
    {
        const auto error = checkValueText (parameter (c.id), c.text);
        EXPECT_EQ (error.isEmpty(), c.readable) << c.id << " = " << c.text << ": " << error;
        const auto rangeError = checkValueTextInRange (parameter (c.id), c.text);
        EXPECT_EQ (rangeError.isEmpty(), c.inRange) << c.id << " = " << c.text << ": " << rangeError;
        // Accepted cases use an empty phrase, which every string contains. For example, "Pre Gain"
        // spans 18 to 78 dB, so "17.9" is readable but out of range, while "78.004 dB" passes.
        EXPECT_TRUE (rangeError.contains (c.mentions)) << rangeError;
    }
}
