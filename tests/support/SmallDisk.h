#pragma once

#include <juce_core/juce_core.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Kestrune::Testing
{
/** A folder on a filesystem of its own, a tmpfs of `bytes`, that a test can fill to leave only a
    little room: what a user with a nearly full disk meets. Mounting needs root (as CI runs); a
    test checks `mounted()` and skips itself elsewhere. */
class SmallDisk
{
public:
    explicit SmallDisk (size_t bytes)
    {
        if (! folder.createDirectory())
            return;
        const auto options = "size=" + std::to_string (bytes);
        isMounted = ::geteuid() == 0 && ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.c_str()) == 0;
    }

    ~SmallDisk()
    {
        if (isMounted)
            ::umount (folder.getFullPathName().toRawUTF8());
        folder.deleteRecursively();
    }

    bool mounted() const { return isMounted; }

    /** Takes the free room down to about `freeBytes` with a filler file. */
    bool fillLeaving (size_t freeBytes) const
    {
        struct statvfs info
        {};
        if (::statvfs (folder.getFullPathName().toRawUTF8(), &info) != 0)
            return false;
        const auto available = (size_t) info.f_bavail * info.f_frsize;
        if (available <= freeBytes)
            return true;
        const juce::MemoryBlock filler (available - freeBytes, true);
        return folder.getChildFile ("filler").replaceWithData (filler.getData(), filler.getSize());
    }

    /** The files in the folder but the filler, hidden ones included. */
    juce::Array<juce::File> files() const
    {
        auto found = folder.findChildFiles (juce::File::findFiles, false, "*");
        found.removeIf ([] (const juce::File& f) { return f.getFileName() == "filler"; });
        return found;
    }

    const juce::File folder = juce::File::createTempFile ("small-disk");

private:
    bool isMounted = false;

    JUCE_DECLARE_NON_COPYABLE (SmallDisk)
};

} // namespace Kestrune::Testing
