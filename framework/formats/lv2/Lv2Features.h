#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace Kestrune::Formats::Lv2
{
/** The data of the host feature with this URI, or null when the host does not offer it. */
template <typename Feature = void>
const Feature* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return static_cast<const Feature*> ((*f)->data);
    return nullptr;
}

} // namespace Kestrune::Formats::Lv2
