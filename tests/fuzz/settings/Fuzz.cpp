// The per-user settings file as anyone may have left it: the loader must never crash, give the
// defaults for anything that is not a JSON object, and write files that read back the same.
#include "framework/preferences/SettingsFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace Kestrune;
    const auto preferences = SettingsFile::parseBytes (data, size);

    if (! SettingsFile::holdsObject (data, size) && preferences != Preferences())
        std::abort(); // a rejected file must leave every preference at its default

    if (SettingsFile::parse (SettingsFile::format (preferences)) != preferences)
        std::abort(); // what is written must read back the same
    return 0;
}
