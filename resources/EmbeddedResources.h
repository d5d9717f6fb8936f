#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Kestrune::Resources
{
/** The two tables of embedded files: this product's artwork, and what the maker's products share. */
enum class Table
{
    plugin,
    common
};

/** The bytes of a resource by its generated name ("Background_png"), or null with size 0. */
const char* find (Table table, const char* name, int& size);

/** A picture decoded once through JUCE's image cache; an invalid image when it is missing. */
juce::Image image (Table table, const char* name);

/** A typeface made from an embedded font file; null when it is missing. */
juce::Typeface::Ptr typeface (Table table, const char* name);

/** A typeface made from embedded glyph outlines (JUCE's CustomTypeface format), which needs none
    of the system's font machinery; null when they are missing. */
juce::Typeface::Ptr outlineTypeface (Table table, const char* name);

/** The generated names of each table, in table order. */
std::vector<const char*> pluginNames();
std::vector<const char*> commonNames();

} // namespace Kestrune::Resources
