#pragma once

#include <juce_core/juce_core.h>

namespace Kestrune
{
/** Hands a link or a file to the desktop's handler for it (the browser, the PDF reader), as the
    user asked. On Linux that is xdg-open, started through a shell that leaves it running on its
    own and ends at once: the host's process gets no child to wait for, no zombie, and no fork
    of its whole address space. Elsewhere it is JUCE's Process::openDocument.
    Returns false when the handler could not be started. */
bool openWithDesktop (const juce::String& linkOrPath);

} // namespace Kestrune
