#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// Every test runs with a fresh home folder of its own, so that nothing reads or writes the real
// user's settings file (~/.config/Kestrune/settings.json, or under XDG_CONFIG_HOME). JUCE's message manager is needed by
// the parameter state and the editor; no display is used unless a test asks for one.
// On Windows the same goes for the application data folder (%APPDATA%) and the user's profile
// (%USERPROFILE%, where VST3 presets go).
int main (int argc, char** argv)
{
#if JUCE_WINDOWS
    const auto home = juce::File::createTempFile ("morvane-tests-home");
    if (! home.createDirectory() || _putenv_s ("APPDATA", home.getFullPathName().toRawUTF8()) != 0
        || _putenv_s ("USERPROFILE", home.getFullPathName().toRawUTF8()) != 0)
        return 1;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
#else
    std::string home = "/tmp/morvane-tests-home-XXXXXX";
    if (mkdtemp (home.data()) == nullptr)
        return 1;
    setenv ("HOME", home.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME"); // the settings file follows it
    unsetenv ("XDG_DATA_HOME");   // and the user presets this one

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    juce::File (home).deleteRecursively();
    return result;
#endif
}
