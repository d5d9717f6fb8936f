#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace Kestrune
{
/** Marks the thread doing a piece of work (telling the host, delivering its values), so that the
    listeners that work sets off can recognise it. Compared by thread id, lock-free: JUCE's own
    "is this the message thread" takes a lock, and these listeners also run on the audio thread. */
class ThreadMark
{
public:
    bool isCurrent() const noexcept { return marked.load() == juce::Thread::getCurrentThreadId(); }

    /** Marks the calling thread for its lifetime. */
    class Scope
    {
    public:
        explicit Scope (ThreadMark& m) noexcept : mark (m) { mark.marked = juce::Thread::getCurrentThreadId(); }
        ~Scope() { mark.marked = nullptr; }

    private:
        ThreadMark& mark;
    };

private:
    std::atomic<juce::Thread::ThreadID> marked { nullptr };
};

} // namespace Kestrune
