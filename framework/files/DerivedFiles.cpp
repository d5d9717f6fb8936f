#include "framework/files/DerivedFiles.h"

#include "framework/files/LinkFreeFolder.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <map>
#include <memory>

namespace Kestrune
{
namespace
{
constexpr int fnvDigestLength = 16, shaDigestLength = 64;
constexpr size_t markSearchBytes = 1024;
/** How many files of an owned folder are looked at for leftovers of ours. */
constexpr int maxOwnedFilesLooked = 20000;
const juce::String sourceKey ("source");

/** FNV-1a, 64 bits: what indexes written before SHA-256 hold. */
juce::String fnvDigestOf (const void* data, size_t size)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const uint8_t*> (data)[i]) * 1099511628211ull;
    return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', fnvDigestLength);
}

juce::String digestOf (const void* data, size_t size)
{
    return juce::SHA256 (data, size).toHexString();
}

/** Whether the bytes are what an index's digest (of either kind) recorded. */
bool matches (const juce::String& recorded, const std::vector<char>& bytes)
{
    return recorded
           == (recorded.length() == fnvDigestLength ? fnvDigestOf (bytes.data(), bytes.size())
                                                    : digestOf (bytes.data(), bytes.size()));
}

bool sameBytes (const std::vector<char>& found, const juce::MemoryBlock& wanted)
{
    return found.size() == wanted.getSize()
           && std::equal (found.begin(), found.end(), static_cast<const char*> (wanted.getData()));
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

juce::String folderPartOf (const juce::String& path)
{
    return path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", false, false) : juce::String();
}

juce::String namePartOf (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false);
}

struct Index
{
    juce::String source;
    std::map<juce::String, juce::String> digests; // path -> digest of what we wrote
};

Index parseIndex (const std::vector<char>& bytes)
{
    Index index;
    for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (bytes.data(), (int) bytes.size())))
    {
        const auto key = line.upToFirstOccurrenceOf ("\t", false, false);
        const auto value = line.fromFirstOccurrenceOf ("\t", false, false);
        if (key == sourceKey)
            index.source = value;
        else if ((key.length() == shaDigestLength || key.length() == fnvDigestLength) && key.containsOnly ("0123456789abcdef")
                 && isSafePath (value))
            index.digests[value] = key;
    }
    return index;
}

juce::String indexText (const juce::String& source, const std::map<juce::String, juce::String>& digests)
{
    juce::String text;
    if (source.isNotEmpty())
        text << sourceKey << "\t" << source << "\n";
    for (const auto& [path, digest] : digests)
        text << digest << "\t" << path << "\n";
    return text;
}

/** The sub-folders of one folder, each opened once, never through a link. */
class Folders
{
public:
    explicit Folders (std::unique_ptr<LinkFreeFolder> root) { opened[{}] = std::move (root); }

    LinkFreeFolder& root() { return *opened[{}]; }

    /** The folder at a relative path ("" is the root), made when missing and `create` is set;
        nullptr when anything but a folder is in the way. */
    LinkFreeFolder* at (const juce::String& path, bool create)
    {
        if (const auto found = opened.find (path); found != opened.end() && found->second != nullptr)
            return found->second.get();
        auto* parent = at (folderPartOf (path), create);
        if (parent == nullptr)
            return nullptr;
        auto folder = parent->folder (namePartOf (path), create);
        return (opened[path] = std::move (folder)).get();
    }

    /** Removes the folders of a path that are empty now, deepest first. */
    void removeEmpty (juce::String path)
    {
        while (path.isNotEmpty())
        {
            auto* parent = at (folderPartOf (path), false);
            if (parent == nullptr || ! parent->remove (namePartOf (path), true))
                return; // not empty, or not ours to remove
            opened.erase (path);
            path = folderPartOf (path);
        }
    }

private:
    std::map<juce::String, std::unique_ptr<LinkFreeFolder>> opened;
};

/** A file written beside its place, waiting to be moved there. */
struct Staged
{
    LinkFreeFolder* folder;
    juce::String temporary, path;
};
} // namespace

DerivedFiles::DerivedFiles (juce::File folderToKeep, bool folderIsOurs, Owner whoWeAre)
    : root (std::move (folderToKeep)), ownsFolder (folderIsOurs), owner (std::move (whoWeAre))
{}

DerivedFiles::Outcome DerivedFiles::update (const std::vector<File>& wanted, bool complete,
                                            const std::function<bool()>& keepGoing) const
{
    Outcome outcome;
    const auto parentPath = root.getParentDirectory();
    const auto name = root.getFileName();
    if (wanted.empty() && ! parentPath.isDirectory())
        return outcome;
    if (const auto made = parentPath.createDirectory(); made.failed())
    {
        outcome.failures.add ("cannot create " + parentPath.getFullPathName() + ": " + made.getErrorMessage());
        return outcome;
    }
    // The folders above ours are the user's arrangement and may be links; below, nothing is.
    auto parent = LinkFreeFolder::open (parentPath, true);
    if (parent == nullptr)
    {
        outcome.failures.add ("cannot open " + parentPath.getFullPathName());
        return outcome;
    }
    const auto waitEnds = juce::Time::getMillisecondCounter() + (juce::uint32) maxLockWaitMilliseconds;
    if (! parent->lock ([&] { return keepGoing() && juce::Time::getMillisecondCounter() < waitEnds; }))
    {
        if (keepGoing()) // not stopped: another program holds the lock
            outcome.failures.add ("cannot update " + root.getFullPathName() + ": another program kept it busy");
        return outcome;
    }

    const auto kind = parent->kindOf (name);
    if (kind == LinkFreeFolder::Kind::nothing && wanted.empty())
        return outcome;
    std::unique_ptr<LinkFreeFolder> opened;
    if (kind == LinkFreeFolder::Kind::nothing || kind == LinkFreeFolder::Kind::folder)
        opened = parent->folder (name, true);
    else if (kind == LinkFreeFolder::Kind::other && ! ownsFolder)
        opened = LinkFreeFolder::open (root, true); // a link to a folder, where the user wants the files
    if (opened == nullptr)
    {
        // Another program's: a file of that name, or (where the folder is ours alone) a link.
        outcome.leftAlone.add (root.getFullPathName());
        return outcome;
    }
    Folders folders (std::move (opened));
    auto& top = folders.root();

    const auto indexKind = top.kindOf (indexName);
    if (indexKind != LinkFreeFolder::Kind::nothing && indexKind != LinkFreeFolder::Kind::file)
    {
        outcome.leftAlone.add (indexName); // nothing is written through it
        return outcome;
    }
    const bool hasIndex = indexKind == LinkFreeFolder::Kind::file;
    if (ownsFolder && kind == LinkFreeFolder::Kind::folder && ! hasIndex && ! top.isEmpty())
    {
        if (! wanted.empty())
            outcome.leftAlone.add (root.getFullPathName()); // a folder of that name we did not make
        return outcome;
    }
    Index previous;
    std::vector<char> previousText;
    if (hasIndex)
    {
        auto bytes = top.read (indexName, maxFileBytes);
        if (! bytes.has_value())
        {
            outcome.failures.add ("cannot read " + root.getChildFile (indexName).getFullPathName());
            return outcome;
        }
        previous = parseIndex (*bytes);
        previousText = std::move (*bytes);
    }
    if (previous.source.isNotEmpty() && owner.source.isNotEmpty() && previous.source != owner.source)
    {
        outcome.otherSource = previous.source;
        return outcome;
    }

    const auto isMarkedOurs = [this] (const std::vector<char>& bytes) {
        if (! ownsFolder || owner.mark.isEmpty())
            return false;
        const auto start = juce::String::fromUTF8 (bytes.data(), (int) std::min (bytes.size(), markSearchBytes));
        return start.contains (owner.mark);
    };

    std::map<juce::String, juce::String> now;
    std::vector<Staged> staged;
    const auto abandonStaged = [&] {
        for (const auto& file : staged)
            file.folder->remove (file.temporary);
    };
    for (const auto& [path, bytes] : wanted)
    {
        if (! keepGoing())
        {
            abandonStaged();
            return outcome;
        }
        if (! isSafePath (path))
        {
            outcome.failures.add (path + ": not a path inside " + root.getFullPathName());
            continue;
        }
        auto* folder = folders.at (folderPartOf (path), true);
        const auto leaf = namePartOf (path);
        const auto leafKind = folder != nullptr ? folder->kindOf (leaf) : LinkFreeFolder::Kind::other;
        if (leafKind == LinkFreeFolder::Kind::other || leafKind == LinkFreeFolder::Kind::folder)
        {
            outcome.leftAlone.add (path);
            continue;
        }
        const auto recorded = previous.digests.find (path);
        bool ours = false;
        if (leafKind == LinkFreeFolder::Kind::file)
        {
            const auto found = folder->read (leaf, maxFileBytes);
            if (! found.has_value())
            {
                outcome.leftAlone.add (path);
                continue;
            }
            if (sameBytes (*found, bytes))
            {
                now[path] = digestOf (bytes.getData(), bytes.getSize()); // already what it should be
                continue;
            }
            ours = (recorded != previous.digests.end() && matches (recorded->second, *found)) || isMarkedOurs (*found);
            if (! ours)
            {
                outcome.leftAlone.add (path);
                continue;
            }
        }
        juce::String temporary;
        if (const auto written = folder->writeTemporary (bytes.getData(), bytes.getSize(), temporary); written.failed())
        {
            outcome.failures.add (written.getErrorMessage());
            if (ours && recorded != previous.digests.end())
                now[path] = recorded->second;
            continue;
        }
        staged.push_back ({ folder, temporary, path });
        now[path] = digestOf (bytes.getData(), bytes.getSize());
    }

    // Everything on the disk before anything is moved into place: each file is either as it was
    // or complete, whatever stops this program.
    if (! staged.empty())
        if (const auto flushed = top.flush(); flushed.failed())
        {
            abandonStaged();
            outcome.failures.add (flushed.getErrorMessage());
            return outcome;
        }
    for (const auto& file : staged)
    {
        if (const auto moved = file.folder->move (file.temporary, namePartOf (file.path)); moved.failed())
        {
            file.folder->remove (file.temporary);
            outcome.failures.add (moved.getErrorMessage());
            now.erase (file.path);
            if (const auto recorded = previous.digests.find (file.path); recorded != previous.digests.end())
                now[file.path] = recorded->second;
            continue;
        }
        ++outcome.written;
    }

    for (const auto& [path, digest] : previous.digests)
    {
        if (now.count (path) != 0)
            continue;
        if (! complete)
        {
            now[path] = digest; // what was left out of a list cut short may still be wanted
            continue;
        }
        auto* folder = folders.at (folderPartOf (path), false);
        if (folder == nullptr || folder->kindOf (namePartOf (path)) != LinkFreeFolder::Kind::file)
            continue; // gone already, or not a file we would touch
        const auto found = folder->read (namePartOf (path), maxFileBytes);
        if (! found.has_value() || ! matches (digest, *found))
            continue; // someone else's now
        if (folder->remove (namePartOf (path)))
        {
            ++outcome.removed;
            folders.removeEmpty (folderPartOf (path));
        }
        else
        {
            outcome.failures.add ("cannot delete " + root.getChildFile (path).getFullPathName());
            now[path] = digest;
        }
    }

    if (ownsFolder && complete)
    {
        // Leftovers of ours in our own folder: files of ours the index lost, and temporary files
        // of an update that was stopped (none is being written: every writer holds the lock).
        for (const auto& file : top.fileNames (maxOwnedFilesLooked))
        {
            if (file == indexName || now.count (file) != 0)
                continue;
            const auto isOurs = [&] {
                if (file.startsWith (LinkFreeFolder::temporaryPrefix))
                    return true;
                const auto found = top.read (file, maxFileBytes);
                return found.has_value() && isMarkedOurs (*found);
            };
            if (isOurs() && top.remove (file))
                ++outcome.removed;
        }
    }

    if (now.empty())
    {
        top.remove (indexName);
        if (ownsFolder && top.isEmpty())
            parent->remove (name, true);
        return outcome;
    }
    const auto text = indexText (owner.source.isNotEmpty() ? owner.source : previous.source, now);
    if (outcome.written == 0 && outcome.removed == 0
        && sameBytes (previousText, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())))
        return outcome; // all in step: nothing to write, nothing to flush
    juce::String temporary;
    auto result = top.writeTemporary (text.toRawUTF8(), text.getNumBytesAsUTF8(), temporary);
    if (result.wasOk())
        result = top.flush(); // the files' moves too
    if (result.wasOk())
        result = top.move (temporary, indexName);
    if (result.wasOk())
        result = top.flush();
    if (result.failed())
    {
        top.remove (temporary);
        outcome.failures.add (result.getErrorMessage());
    }
    return outcome;
}

} // namespace Kestrune
