#include "framework/files/DerivedFiles.h"

#include "framework/files/AtomicFile.h"

#include <map>

namespace Kestrune
{
namespace
{
/** FNV-1a, 64 bits: enough to tell our own bytes from a changed file's. */
juce::String digestOf (const void* data, size_t size)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const uint8_t*> (data)[i]) * 1099511628211ull;
    return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

juce::String digestOf (const juce::MemoryBlock& bytes)
{
    return digestOf (bytes.getData(), bytes.getSize());
}

/** A path of the index that stays inside the folder: relative, no empty, "." or ".." part. */
bool isSafePath (const juce::String& path)
{
    if (path.isEmpty() || path.startsWithChar ('/') || path.containsChar ('\\') || path.containsChar (':'))
        return false;
    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    return true;
}

juce::File fileAt (const juce::File& root, const juce::String& path)
{
    return juce::File (root.getFullPathName() + juce::File::getSeparatorString()
                       + path.replaceCharacter ('/', juce::File::getSeparatorChar()));
}

/** What is at a path: nothing, a regular file's digest, or something we never touch. */
struct Found
{
    bool exists = false;
    bool usable = false; // a regular file, no link, of a size we read
    juce::String digest;
};

Found look (const juce::File& file)
{
    if (! file.exists() && ! file.isSymbolicLink())
        return {};
    if (file.isSymbolicLink() || file.isDirectory())
        return { true, false, {} };
    const auto bytes = readRegularFile (file, DerivedFiles::maxFileBytes);
    if (! bytes.has_value())
        return { true, false, {} };
    return { true, true, digestOf (bytes->data(), bytes->size()) };
}

using Index = std::map<juce::String, juce::String>; // path -> digest of what we wrote

Index readIndex (const juce::File& file)
{
    Index index;
    const auto bytes = readRegularFile (file, DerivedFiles::maxFileBytes);
    if (! bytes.has_value())
        return index;
    for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (bytes->data(), (int) bytes->size())))
    {
        const auto digest = line.upToFirstOccurrenceOf ("\t", false, false);
        const auto path = line.fromFirstOccurrenceOf ("\t", false, false);
        if (digest.length() == 16 && digest.containsOnly ("0123456789abcdef") && isSafePath (path))
            index[path] = digest;
    }
    return index;
}

bool isEmptyFolder (const juce::File& folder)
{
    return folder.isDirectory() && ! folder.isSymbolicLink()
           && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0;
}

/** Deletes the empty folders between a removed file and the root (a group's folder). */
void removeEmptyFolders (juce::File folder, const juce::File& root)
{
    while (folder.isAChildOf (root) && isEmptyFolder (folder) && folder.deleteFile())
        folder = folder.getParentDirectory();
}
} // namespace

DerivedFiles::DerivedFiles (juce::File folderToKeep, bool folderIsOurs)
    : root (std::move (folderToKeep)), ownsFolder (folderIsOurs)
{}

DerivedFiles::Outcome DerivedFiles::update (const std::vector<File>& wanted) const
{
    Outcome outcome;
    const auto indexFile = root.getChildFile (indexName);
    const bool hasIndex = indexFile.existsAsFile();
    if (root.exists() && (! root.isDirectory() || (ownsFolder && (root.isSymbolicLink() || ! hasIndex))))
    {
        // Another program's: a file of that name, or (where the folder is ours alone) a link or
        // a folder we did not make.
        if (! wanted.empty() || hasIndex)
            outcome.leftAlone.add (root.getFullPathName());
        return outcome;
    }
    if (wanted.empty() && ! hasIndex)
        return outcome;

    const auto previous = readIndex (indexFile);
    Index now;
    for (const auto& [path, bytes] : wanted)
    {
        if (! isSafePath (path))
        {
            outcome.failures.add (path + ": not a path inside " + root.getFullPathName());
            continue;
        }
        const auto target = fileAt (root, path);
        const auto digest = digestOf (bytes);
        const auto found = look (target);
        const auto recorded = previous.find (path);
        const bool ours = recorded != previous.end() && found.usable && found.digest == recorded->second;
        if (found.exists && ! found.usable)
        {
            outcome.leftAlone.add (path);
            continue;
        }
        if (found.exists && found.digest == digest)
        {
            now[path] = digest; // already what it should be
            continue;
        }
        if (found.exists && ! ours)
        {
            outcome.leftAlone.add (path);
            continue;
        }
        if (const auto made = target.getParentDirectory().createDirectory(); made.failed())
        {
            outcome.failures.add (path + ": " + made.getErrorMessage());
            continue;
        }
        if (const auto written = replaceFileAtomically (target, bytes.getData(), bytes.getSize()); written.failed())
        {
            outcome.failures.add (written.getErrorMessage());
            if (ours)
                now[path] = recorded->second;
            continue;
        }
        now[path] = digest;
        ++outcome.written;
    }

    for (const auto& [path, digest] : previous)
    {
        if (now.count (path) != 0)
            continue;
        const auto target = fileAt (root, path);
        const auto found = look (target);
        if (! found.usable || found.digest != digest)
            continue; // gone already, or someone else's now
        if (target.deleteFile())
        {
            ++outcome.removed;
            removeEmptyFolders (target.getParentDirectory(), root);
        }
        else
        {
            outcome.failures.add ("cannot delete " + target.getFullPathName());
            now[path] = digest;
        }
    }

    if (now.empty())
    {
        indexFile.deleteFile();
        if (ownsFolder && isEmptyFolder (root))
            root.deleteFile();
        return outcome;
    }
    juce::String text;
    for (const auto& [path, digest] : now)
        text << digest << "\t" << path << "\n";
    if (! root.isDirectory() && root.createDirectory().failed())
        outcome.failures.add ("cannot create " + root.getFullPathName());
    else if (const auto written = writeTextAtomically (indexFile, text); written.failed())
        outcome.failures.add (written.getErrorMessage());
    return outcome;
}

} // namespace Kestrune
