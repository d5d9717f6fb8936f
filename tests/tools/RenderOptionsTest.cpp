#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>

using namespace Kestrune::Render;

namespace
{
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
    const auto parsed = parse ({ "in.wav", "out.wav" });
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_EQ (parsed.options.input, "in.wav");
    EXPECT_EQ (parsed.options.output, "out.wav");
    EXPECT_EQ (parsed.options.blockSize, 512);
    EXPECT_FALSE (parsed.options.doublePrecision || parsed.options.bypass || parsed.options.compensateLatency);

    const auto flags = parse ({ "--double", "in.wav", "--bypass", "out.wav", "--compensate-latency", "--block", "7" });
    ASSERT_TRUE (flags.ok()) << flags.error;
    EXPECT_TRUE (flags.options.doublePrecision && flags.options.bypass && flags.options.compensateLatency);
    EXPECT_EQ (flags.options.blockSize, 7);
    EXPECT_TRUE (parse ({ "--list" }).ok());
}

TEST (RenderOptions, SettingsKeepTheirOrder)
{
    const auto parsed = parse ({ "a", "b", "--preset", "Tiny Monster", "--set", "Pre Gain=0.6", "--text", "Trim=-12 dB" });
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    const auto& s = parsed.options.settings;
    ASSERT_EQ (s.size(), 3u);
    EXPECT_EQ (s[0].kind, Setting::Kind::preset);
    EXPECT_EQ (s[0].text, "Tiny Monster");
    EXPECT_EQ (s[1].kind, Setting::Kind::value);
    EXPECT_EQ (s[1].id, "Pre Gain");
    EXPECT_FLOAT_EQ (s[1].value, 0.6f);
    EXPECT_EQ (s[2].kind, Setting::Kind::text);
    EXPECT_EQ (s[2].id, "Trim");
    EXPECT_EQ (s[2].text, "-12 dB");
}

TEST (RenderOptions, MistakesAreNamed)
{
    const struct { std::initializer_list<const char*> words; const char* mentions; } cases[] = {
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
        EXPECT_FALSE (parsed.ok()) << arguments.joinIntoString (" ");
        EXPECT_TRUE (parsed.error.contains (c.mentions)) << parsed.error;
    }
}
