#include "StateChunk.h"

#include "StrictXml.h"

#include <cstring>

namespace Kestrune
{
std::unique_ptr<juce::XmlElement> xmlFromStateChunk (const void* data, int sizeInBytes)
{
    constexpr uint32_t magic = 0x21324356; // "VC2!"
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto length = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    if (length <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    const auto bytes = (int) strnlen (text, (size_t) juce::jmin (sizeInBytes - 8, length));
    if (! juce::CharPointer_UTF8::isValidString (text, bytes))
        return nullptr;
    return parseStrictXml (text, (size_t) bytes);
}

juce::ValueTree valueTreeFromStateXml (const juce::XmlElement& xml)
{
    juce::ValueTree tree (xml.getTagName());
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        tree.setProperty (xml.getAttributeName (i), xml.getAttributeValue (i), nullptr);
    for (auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (valueTreeFromStateXml (*child), nullptr);
    return tree;
}

} // namespace Kestrune
