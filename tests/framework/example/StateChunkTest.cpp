/*
 * Tests the byte chunk the processor writes and accepts as its saved state: an 8-byte header
 * holding a magic word and a little-endian text length, then XML text, then one zero byte. Each
 * test gets a fresh instance from createPluginInstance, seen as a BaseProcessor so parameters can
 * be looked up by id. The fixture can also snapshot every normalised value in host order and pull
 * the XML back out of a fresh save. Chunks built by chunkFromXml then probe restore: partial and
 * unknown content, rejected input that must leave every value as it was, odd or non-numeric
 * values, attribute filtering, program restore and where the text ends.
 */
#include "framework/base_processor/PluginInstance.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kestrune;

namespace
{
/** A chunk around the given bytes, taken as they are (they need not be valid UTF-8). */
juce::MemoryBlock chunkFromXml (const std::string& xml, int lengthAdjust = 0)
{
    // Builds the layout that getStateInformation writes: magic, length, text and a trailing zero
    // byte. lengthAdjust skews only the header's length field, never the bytes written. For
    // example, a 10-byte text with lengthAdjust -10 gets a header length of 0 over 10 real bytes.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // MemoryOutputStream::writeInt writes little-endian, which matches the header that
    // FreshChunkLayout reads back with ByteOrder::littleEndianInt.
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.size() + lengthAdjust);
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    // Flushing trims the external block to the bytes actually written, so getSize() is exactly 8 +
    // text + 1.
    out.flush();
    return block;
}

// Members are initialised in declaration order, so instance must stay above processor. processor
// is a reference into the object instance owns and lives exactly as long as it.
struct StateFixture : ::testing::Test
{
    std::unique_ptr<juce::AudioProcessor> instance = Kestrune::createPluginInstance();
    // The reference form of dynamic_cast throws std::bad_cast if the instance is no BaseProcessor,
    // which fails the test instead of crashing it.
    BaseProcessor& processor = dynamic_cast<BaseProcessor&> (*instance);

    // Callers dereference the result at once, so tests pass only ids the processor defines.
    juce::RangedAudioParameter* parameter (const juce::String& id) { return processor.parameterState.getParameter (id); }

    // Values are taken in getParameters() order, so two snapshots compare index by index with a
    // single EXPECT_EQ on the vectors.
    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    juce::String savedXml()
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        // Skips the 8 header bytes and drops the trailing zero. For example, a 120-byte chunk
        // yields 111 bytes of text starting at offset 8.
        return juce::String::fromUTF8 ((const char*) chunk.getData() + 8, (int) chunk.getSize() - 9);
    }
};
} // namespace

TEST_F (StateFixture, FreshChunkLayout)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto* bytes = (const uint8_t*) chunk.getData();
    // More than 9 bytes means at least one byte of text, so reading the header at bytes + 4 and
    // the final byte stays inside the block.
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length field counts only the text: the whole chunk minus 8 header bytes and the 1
    // terminating zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const auto xml = juce::String::fromUTF8 ((const char*) bytes + 8, (int) chunk.getSize() - 9);
    // The declaration and the root element share one line, separated by a space; the next check
    // rules out any line break in the text.
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK program=\"0\">"));
    EXPECT_FALSE (xml.containsAnyOf ("\r\n"));
    const juce::StringArray order { "Active", "Drive", "Level", "Mute" };
    int position = 0;
    // Each id is searched for only after the previous one's position, so a missing id (indexOf
    // gives -1) or one out of order fails EXPECT_GT.
    for (const auto& id : order)
    {
        const int at = xml.indexOf (position, "<PARAM id=\"" + id + "\"");
        EXPECT_GT (at, position) << id;
        position = at;
    }
    // These are the fresh defaults as saved: Active at 1.0 and Drive at 0.0, each written with one
    // decimal place.
    EXPECT_TRUE (xml.contains ("<PARAM id=\"Active\" value=\"1.0\"/>"));
    EXPECT_TRUE (xml.contains ("<PARAM id=\"Drive\" value=\"0.0\"/>"));
}

TEST_F (StateFixture, RoundTripRestoresEveryValueInAFreshInstance)
{
    parameter ("Drive")->setValueNotifyingHost (0.8f);
    parameter ("Mute")->setValueNotifyingHost (1.0f);
    parameter ("Level")->setValueNotifyingHost (0.123f);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    std::unique_ptr<juce::AudioProcessor> other = Kestrune::createPluginInstance();
    other->setStateInformation (chunk.getData(), (int) chunk.getSize());
    // Both instances list their parameters in the same order. The exact float comparison shows the
    // saved text carries each value without loss.
    for (int i = 0; i < processor.parameterCount(); ++i)
        EXPECT_EQ (other->getParameters()[i]->getValue(), processor.getParameters()[i]->getValue()) << i;
}

TEST_F (StateFixture, LowerCaseRootIsAccepted)
{
    const auto chunk = chunkFromXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ok><PARAM id=\"Level\" value=\"0.25\"/></ok>");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // The root is named "ok" here rather than the "OK" that getStateInformation writes, and the
    // chunk is still accepted.
    EXPECT_EQ (parameter ("Level")->getValue(), 0.25f);
}

TEST_F (StateFixture, PartialChunkChangesOnlyWhatItNames)
{
    parameter ("Drive")->setValueNotifyingHost (0.7f);
    auto before = allValues();
    const auto chunk = chunkFromXml ("<OK><PARAM id=\"Level\" value=\"0.25\"/></OK>");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    auto after = allValues();
    // getParameterIndex is the parameter's position in getParameters(), the same index allValues
    // uses.
    const auto level = (size_t) parameter ("Level")->getParameterIndex();
    EXPECT_EQ (after[level], 0.25f);
    // With Level put back to its old value, equality of the whole vectors proves that nothing else
    // moved, including Drive's 0.7.
    after[level] = before[level];
    EXPECT_EQ (after, before);
}

TEST_F (StateFixture, MissingValueResetsToTheDefault)
{
    parameter ("Level")->setValueNotifyingHost (0.9f);
    const auto chunk = chunkFromXml ("<OK><PARAM id=\"Level\"/></OK>");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // A PARAM with no value attribute resets to the default, not to the previous 0.9; 0.5 is
    // Level's default here.
    EXPECT_EQ (parameter ("Level")->getValue(), 0.5f);
}

TEST_F (StateFixture, UnknownIdsAreKeptAndSavedAgain)
{
    const auto chunk = chunkFromXml ("<OK><PARAM id=\"Future Knob\" value=\"0.3\"/><PARAM id=\"Drive\" value=\"0.75\"/></OK>");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (parameter ("Drive")->getValue(), 0.75f);
    const auto xml = savedXml();
    EXPECT_TRUE (xml.contains ("<PARAM id=\"Future Knob\" value=\"0.3\"/>")) << xml;
    // The unknown entry is kept in the order it was restored, ahead of Drive, and not moved behind
    // the known ids.
    EXPECT_TRUE (xml.indexOf ("Future Knob") < xml.indexOf ("Drive")) << "restored order is kept";
}

TEST_F (StateFixture, RejectedChunksLeaveEveryParameterUnchanged)
{
    parameter ("Drive")->setValueNotifyingHost (0.4f);
    parameter ("Active")->setValueNotifyingHost (0.0f);
    const auto before = allValues();

    // Accepted, this text would set Level to 0.1 and Drive to 0.9, both different from the
    // snapshot. So any chunk wrongly accepted shows up as a changed value.
    const std::string good = "<OK><PARAM id=\"Level\" value=\"0.1\"/><PARAM id=\"Drive\" value=\"0.9\"/></OK>";
    auto wrongMagic = chunkFromXml (good);
    ((char*) wrongMagic.getData())[0] = 'X';
    auto truncated = chunkFromXml (good);
    // Cuts the chunk to 30 bytes, shorter than the header's length claims and before the text's
    // closing tag.
    truncated.setSize (30);
    // Four zero bytes: too short even for the 8-byte header.
    const juce::MemoryBlock zeros (4, true);
    const auto full = chunkFromXml (good);
    // A valid header with no text after it.
    const juce::MemoryBlock eightBytes (full.getData(), 8);

    const juce::MemoryBlock chunks[] = {
        zeros,
        eightBytes,
        wrongMagic,
        chunkFromXml (good, -(int) good.size()),     // length 0
        chunkFromXml (good, -(int) good.size() - 5), // negative length
        truncated,
        chunkFromXml ("<OK><PARAM id=\"Level\" value=\"0.1\"/>"), // cut off in the middle
        chunkFromXml ("<Other><PARAM id=\"Level\" value=\"0.1\"/></Other>"),
        chunkFromXml ("not xml at all"),
        chunkFromXml ("<OK><PARAM id=\"Level\" value=\"0.1\"/><PARAM \xfe\xfe\xfe\xfe\xfe\xfe"), // broken UTF-8
        chunkFromXml ("<OK><PARAM id=\"Level\" value=\"0.1\"/></OK>\xc3"),
    };
    for (size_t i = 0; i < std::size (chunks); ++i)
    {
        // Every chunk is compared against the same snapshot, so one rejected chunk cannot hide a
        // change made by an earlier one.
        processor.setStateInformation (chunks[i].getData(), (int) chunks[i].getSize());
        EXPECT_EQ (allValues(), before) << "chunk " << i;
    }
    // Null data with a nonzero size must also be refused without touching any value.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (allValues(), before);
}

TEST_F (StateFixture, OddValuesRestoreTheSameAfterTheNextSave)
{
    // Found by fuzzing: a switch restored from "0.5" or "5.0", or a knob from "5.5".
    const auto chunk = chunkFromXml ("<OK><PARAM id=\"Mute\" value=\"5.0\"/><PARAM id=\"Active\" value=\"0.5\"/>"
                                     "<PARAM id=\"Drive\" value=\"5.5\"/><PARAM id=\"Level\" value=\"-3\"/></OK>");
    // Drive's 5.5 clamps to 1.0 and Level's -3 to 0.0. The switches get values off their ends, 5.0
    // and 0.5.
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto restored = allValues();
    EXPECT_EQ (parameter ("Drive")->getValue(), 1.0f);
    EXPECT_EQ (parameter ("Level")->getValue(), 0.0f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // Saving and restoring again must reproduce the first restore exactly, so whatever was
    // restored must also be what gets saved.
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (allValues(), restored) << savedXml();
}

TEST_F (StateFixture, LongExponentsSaturate)
{
    // Found by fuzzing: an exponent too long for an int once wrapped around to the wrong end.
    const auto chunk = chunkFromXml ("<OK><PARAM id=\"Level\" value=\"1e3000000000\"/>"
                                     "<PARAM id=\"Drive\" value=\"9e-3000000000\"/></OK>");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // The exponent is far beyond int range; the value saturates to the range's top (1.0) and
    // bottom (0.0), never wrapping around.
    EXPECT_EQ (parameter ("Level")->getValue(), 1.0f);
    EXPECT_EQ (parameter ("Drive")->getValue(), 0.0f);
}

TEST_F (StateFixture, UnknownAttributesAreDroppedNeverDecoded)
{
    // JUCE decodes attributes named "base64:..." into binary data, allocating the size the text
    // names first: "-1" threw out of the host's restore and a large size took gigabytes. Only
    // what the plug-in reads is kept.
    const auto chunk = chunkFromXml ("<OK><PARAM id=\"Level\" value=\"0.75\" base64:a=\"-1.A\"/>"
                                     "<PARAM id=\"odd\" base64:b=\"2000000000.AAAA\"/></OK>");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (parameter ("Level")->getValue(), 0.75f);

    const auto saved = savedXml();
    EXPECT_FALSE (saved.contains ("base64")) << saved;
    // The unknown id survives as a bare PARAM with no attributes, since none of its attributes is
    // one the plug-in reads.
    EXPECT_TRUE (saved.contains ("<PARAM id=\"odd\"/>")) << saved;
}

TEST_F (StateFixture, ValuesThatAreNoNumberLeaveTheParameterAsItWas)
{
    // "nan" once entered five parameters, so hosts read NaN and the next save wrote it again.
    const char* words[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "garbage", "", " ", "-", "." };
    // Every parameter meets every word, so no parameter has its own lenient parser.
    for (int i = 0; i < processor.parameterCount(); ++i)
    {
        const auto id = processor.parameterId (i);
        for (const auto* word : words)
        {
            parameter (id)->setValueNotifyingHost (0.0f);
            // Each round starts with the parameter at 1.0, so a word that changed it in any way
            // would show in the snapshot.
            parameter (id)->setValueNotifyingHost (1.0f);
            const auto before = allValues();
            const auto chunk = chunkFromXml ("<OK><PARAM id=\"" + id.toStdString() + "\" value=\"" + word + "\"/></OK>");
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            EXPECT_EQ (allValues(), before) << id << " = '" << word << "'";
            // Checked case-insensitively on a fresh save: no spelling of NaN may reach the saved
            // text.
            EXPECT_FALSE (savedXml().containsIgnoreCase ("nan")) << id;
        }
    }

    // Numbers still read as before: leading white space, a unit after the number, saturation.
    const auto chunk = chunkFromXml ("<OK><PARAM id=\"Level\" value=\" 0.25 dB\"/><PARAM id=\"Drive\" value=\"-1e999\"/></OK>");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (parameter ("Level")->getValue(), 0.25f);
    EXPECT_EQ (parameter ("Drive")->getValue(), 0.0f);
}

TEST_F (StateFixture, TextEndsAtAZeroByteAndAtTheChunksEnd)
{
    // The header claims 1000 bytes more than exist, so the text ends where the chunk ends and the
    // chunk is still used.
    auto chunk = chunkFromXml ("<OK><PARAM id=\"Level\" value=\"0.25\"/></OK>", 1000); // length beyond the chunk
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (parameter ("Level")->getValue(), 0.25f);

    juce::MemoryBlock zeroInside;
    juce::MemoryOutputStream out (zeroInside, false);
    // The literal holds a zero byte in the middle. sizeof counts the implicit terminator too,
    // hence the -1 below.
    const char text[] = "<OK><PARAM id=\"Level\" value=\"0.75\"/></OK>\0garbage after the zero";
    out.writeInt (0x21324356);
    // The header length covers the garbage as well, so only the embedded zero byte can stop the
    // text at the closing tag.
    out.writeInt ((int) sizeof (text) - 1);
    out.write (text, sizeof (text) - 1);
    out.writeByte (0);
    out.flush();
    processor.setStateInformation (zeroInside.getData(), (int) zeroInside.getSize());
    EXPECT_EQ (parameter ("Level")->getValue(), 0.75f);
}

TEST_F (StateFixture, AStateBringsBackTheProgramItWasSavedWith)
{
    processor.prepareToPlay (48000, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // The buffer is cleared first, so this block processes silence.
    processor.processBlock (buffer, midi); // disarms the session-program guard, as playing does
    processor.setCurrentProgram (4);
    parameter ("Level")->setValueNotifyingHost (0.2f); // the program's values, then the user's
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // What each chunk leaves as the current program when program 3 is current before it.
    const struct
    {
        const char* name;
        std::string xml;
        int program;
    } cases[] = {
        { "saved by this version", std::string ((const char*) saved.getData() + 8, saved.getSize() - 9), 4 },
        { "saved before programs were kept", "<OK><PARAM id=\"Level\" value=\"0.2\"/></OK>", 3 },
        { "a program this plug-in lacks", "<OK program=\"31\"><PARAM id=\"Level\" value=\"0.2\"/></OK>", 3 },
        { "no number", "<OK program=\"-1\"><PARAM id=\"Level\" value=\"0.2\"/></OK>", 3 },
        { "an empty program", "<OK program=\"\"><PARAM id=\"Level\" value=\"0.2\"/></OK>", 3 },
        { "the first program", "<OK program=\"0\"><PARAM id=\"Level\" value=\"0.2\"/></OK>", 0 },
    };
    // Program 3 is made current before each case, so a case that leaves 3 shows that its program
    // attribute was ignored: missing, out of range, -1 or empty. Only a program that exists, here
    // 0 or 4, is taken.
    for (const auto& c : cases)
    {
        processor.setCurrentProgram (3);
        const auto chunk = chunkFromXml (c.xml);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.getCurrentProgram(), c.program) << c.name;
        // In every case Level ends at the chunk's 0.2: the parameters from the state win over the
        // values of whatever program it selects.
        EXPECT_EQ (parameter ("Level")->getValue(), 0.2f) << c.name << ": the state's values, not the program's";
    }
}

TEST_F (StateFixture, ASwitchRestoresTheValueItWasSavedWith)
{
    // A host reads back what it set; the saved state holds the switch's value unrounded.
    parameter ("Active")->setValueNotifyingHost (0.392f);
    parameter ("Mute")->setValueNotifyingHost (0.51f);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    parameter ("Active")->setValueNotifyingHost (1.0f);
    parameter ("Mute")->setValueNotifyingHost (0.0f);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (parameter ("Active")->getValue(), 0.392f);
    EXPECT_EQ (parameter ("Mute")->getValue(), 0.51f);
    // getValue keeps the exact stored value, while the text names one end of the switch: 0.392
    // reads as Off and 0.51 as On.
    EXPECT_EQ (parameter ("Active")->getCurrentValueAsText(), "Off");
    EXPECT_EQ (parameter ("Mute")->getCurrentValueAsText(), "On");
}
