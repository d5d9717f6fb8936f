#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Kestrune
{
/** A folder opened once and worked in by names relative to it, for files written and deleted in
    folders other programs (and people) can change: a name is always one entry of this folder,
    and no symbolic link is followed, neither to a file nor to a folder below it, whatever is
    put there meanwhile. Only the path to the folder itself may pass links (the user's own
    arrangement of folders). One implementation a platform: LinkFreeFolderPosix.cpp,
    LinkFreeFolderWindows.cpp. */
class LinkFreeFolder
{
public:
    /** Opens a folder; when `mayBeLink` is false, a link at its own path is refused too. Nothing
        when no folder is there. */
    static std::unique_ptr<LinkFreeFolder> open (const juce::File& folder, bool mayBeLink);
    ~LinkFreeFolder();

    enum class Kind
    {
        nothing,
        file,   // a regular file
        folder, // a folder, not a link to one
        other   // a link, a FIFO, a device, a socket
    };
    Kind kindOf (const juce::String& name) const;

    /** The folder of that name in this one, made first when missing and `create` is set; nothing
        when anything but a folder stands there (a link to one included). */
    std::unique_ptr<LinkFreeFolder> folder (const juce::String& name, bool create) const;

    /** The bytes of the regular file of that name, of at most `maxBytes`; read without waiting on
        anything (a FIFO, a device) and never through a link. */
    std::optional<std::vector<char>> read (const juce::String& name, size_t maxBytes) const;

    /** Writes the bytes to a new hidden file of a short name of its own (`temporary`), which
        `move` then puts in place. Not yet on the disk: `flush` makes it so. */
    juce::Result writeTemporary (const void* data, size_t size, juce::String& temporary) const;
    /** Makes everything written in this folder so far durable on the disk. */
    juce::Result flush() const;
    /** Renames one entry of this folder over another in one step (the target, if any, is
        replaced). */
    juce::Result move (const juce::String& from, const juce::String& to) const;
    /** Deletes the regular file (or, with `isFolder`, the empty folder) of that name. */
    bool remove (const juce::String& name, bool isFolder = false) const;

    /** The names of the regular files directly in it, at most `maxNames`. */
    juce::StringArray fileNames (int maxNames) const;
    bool isEmpty() const;

    /** Takes the lock that every program using this class takes on the folder before it changes
        anything there, waiting while `keepWaiting` says so; false when it gave up. Held until
        this object goes. */
    bool lock (const std::function<bool()>& keepWaiting);

    /** How the names `writeTemporary` makes start. */
    static constexpr const char* temporaryPrefix = ".kd-";

    struct Platform;

private:
    LinkFreeFolder (juce::File, std::unique_ptr<Platform>);

    juce::File where;
    std::unique_ptr<Platform> platform;

    JUCE_DECLARE_NON_COPYABLE (LinkFreeFolder)
};

} // namespace Kestrune
