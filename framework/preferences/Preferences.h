#pragma once

namespace Kestrune
{
/** The user's interface preferences: how the knobs answer the mouse and how large the whole
    interface is drawn. Every instance shares them through the settings file (SettingsFile); each
    editor holds and applies its own copy. */
struct Preferences
{
    enum class KnobMode
    {
        linear,  // knobs turn by dragging up and down or sideways
        circular // knobs follow the mouse's angle around their centre
    };

    enum class KnobSensitivity
    {
        normal,
        medium,
        low
    };

    enum class InterfaceSize
    {
        xs,
        s,
        m,
        l,
        xl,
        xxl
    };

    /** One of the three, as a choice in the menu changes it. */
    enum class Key
    {
        knobMode,
        knobSensitivity,
        interfaceSize
    };

    KnobMode knobMode = KnobMode::linear;
    KnobSensitivity knobSensitivity = KnobSensitivity::normal;
    InterfaceSize interfaceSize = InterfaceSize::m;

    bool operator== (const Preferences& other) const noexcept
    {
        return knobMode == other.knobMode && knobSensitivity == other.knobSensitivity && interfaceSize == other.interfaceSize;
    }
    bool operator!= (const Preferences& other) const noexcept { return ! (*this == other); }

    /** Pixels of drag that sweep a control's full range: 215, 290 or 370. */
    int dragPixels() const noexcept
    {
        constexpr int pixels[] = { 215, 290, 370 };
        return pixels[(int) knobSensitivity];
    }

    /** The process-wide interface scale: 0.8, 0.9, 1, 1.1, 1.5 or 2 (single precision). */
    float interfaceScale() const noexcept
    {
        constexpr float scales[] = { 0.8f, 0.9f, 1.0f, 1.1f, 1.5f, 2.0f };
        return scales[(int) interfaceSize];
    }
};

} // namespace Kestrune
