#pragma once

// What hosts see of every parameter, in the order they list them: written out here on purpose,
// not read from the product's parameter table, so that a change there that reaches hosts (an id,
// an order, a range, a default) fails the tests of every format that read this one.
#include <cstdint>

namespace Kestrune::Testing
{
struct HostVisibleParameter
{
    const char* id; // also the name hosts show
    const char* lv2Symbol;
    double minimum, maximum, defaultValue; // in the units CLAP and LV2 show (dB for gains)
    int steps;                             // 0 continuous; 1 a switch of two positions (toggled in LV2);
                                           // more a selector (an LV2 enumeration); stepped in CLAP
    bool isMeta;                           // moves another parameter (the gain/trim link)
    const char* lv2Unit;                   // a units: URI, or empty
    const char* defaultText;               // the plug-in's own text of its default
    const char* juceLv2DefaultText;        // the text JUCE's LV2 host writes for it
    uint32_t clapId;                       // stored in CLAP sessions: 32-bit FNV-1a of the id, top bit clear
    uint32_t lv2Port;                      // stored in LV2 sessions: a parameter added later comes after
                                           // the bypass (12) and latency (13) ports of version 3.0, and
                                           // the free-wheeling port (18) of version 3.2 after Render Quality
};

inline constexpr uint32_t lv2BypassPort = 12, lv2LatencyPort = 13, lv2FreeWheelingPort = 18;

inline constexpr const char* decibels = "http://lv2plug.in/ns/extensions/units#db";
inline constexpr const char* percent = "http://lv2plug.in/ns/extensions/units#pc";

inline constexpr HostVisibleParameter hostVisibleParameters[] = {
    { "Power", "power", 0, 1, 1, 1, false, "", "On", "On", 1196008934u, 4u },
    { "Phase", "phase", 0, 1, 0, 1, false, "", "Off", "Off", 771038616u, 5u },
    { "High pass", "high_pass", 0, 1, 0, 1, false, "", "Off", "Off", 592900874u, 6u },
    { "Pre Gain", "pre_gain", 18, 78, 48, 0, true, decibels, "48.00 dB", "48", 68717621u, 7u },
    { "Pre Drive", "pre_drive", 1, 5, 1, 0, false, "", "1.00", "1", 610672438u, 8u },
    { "HP Freq", "hp_freq", 0, 1, 0.5, 0, false, "", "80.0 Hz", "0.5", 1522548609u, 9u },
    { "Trim", "trim", -30, 30, 0, 0, true, decibels, "0.00 dB", "0", 1975551977u, 10u },
    { "HF Gain", "hf_gain", -15, 15, 0, 0, false, decibels, "0.00 dB", "0", 607432130u, 11u },
    { "Auto Level", "auto_level", 0, 1, 0, 1, false, "", "Off", "Off", 1363805552u, 14u },
    { "Mix", "mix", 0, 100, 100, 0, false, percent, "100 %", "100", 1016355841u, 15u },
    { "Quality", "quality", 0, 2, 1, 2, false, "", "Standard", "Standard", 1266663110u, 16u },
    { "Render Quality", "render_quality", 0, 1, 0, 1, false, "", "As Quality", "Off", 399753116u, 17u },
};

inline constexpr int numHostVisibleParameters = (int) (sizeof (hostVisibleParameters) / sizeof (hostVisibleParameters[0]));

} // namespace Kestrune::Testing
