#pragma once

#include "framework/ProductInfo.h"

#include <juce_core/juce_core.h>

namespace Kestrune::Tools
{
/** What `--version` prints: the program, the product's version and build, and its licence. */
inline juce::String versionText (const char* program)
{
    const auto& product = productInfo();
    return juce::String (program) + " " + product.version + " (build " + juce::String (product.buildNumber) + ")\n" + "Copyright "
           + product.manufacturer + ". License GPLv3: <" + product.licenseUri + ">.\n";
}

} // namespace Kestrune::Tools
