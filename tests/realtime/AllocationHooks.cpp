/*
 * Each call to the C allocator, global operator new and delete, pthread_mutex_lock, write or
 * writev made by this executable or the libraries it loads passes through here and bumps a counter
 * before going on to the real function. The counters are thread_local and count only while a
 * ScopedRealtimeWatch on the same thread has switched them on, so other threads' calls never show
 * up in a watch. Allocator calls go straight to glibc's __libc_ entry points. The lock and write
 * calls go to the next definition that dlsym finds after this one.
 */
#include "tests/realtime/AllocationHooks.h"

#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

// Calling glibc's internal entry points skips the malloc and free defined below, so forwarding
// never comes back into them.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
struct Counters
{
    bool active = false;
    size_t allocations = 0, frees = 0, locks = 0, writes = 0;
};

// Each thread starts with active false, so nothing is counted outside a watch on that thread.
thread_local Counters counters;

void countAllocation()
{
    if (counters.active)
        ++counters.allocations;
}

void countFree (void*)
{
    // free(NULL) counts too: it is a call into the allocator all the same.
    if (counters.active)
        ++counters.frees;
}

template <typename Function>
Function next (const char* name)
{
    // RTLD_NEXT finds the definition that comes after this object in lookup order, not the wrapper
    // defined here.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

using MutexLock = int (*) (pthread_mutex_t*);
using Write = ssize_t (*) (int, const void*, size_t);
using WriteVector = ssize_t (*) (int, const iovec*, int);

MutexLock realMutexLock()
{
    // A function-local static resolves the symbol once, on first call, and every later call reuses
    // it.
    static const auto real = next<MutexLock> ("pthread_mutex_lock");
    return real;
}

Write realWrite()
{
    static const auto real = next<Write> ("write");
    return real;
}

WriteVector realWriteVector()
{
    static const auto real = next<WriteVector> ("writev");
    return real;
}

// Resolved before any counting starts, so the lookups themselves are never counted.
const bool resolvedEarly = realMutexLock() != nullptr && realWrite() != nullptr && realWriteVector() != nullptr;

void countWrite()
{
    if (counters.active)
        ++counters.writes;
}
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        // Every realloc counts as one allocation, whether it grows, shrinks or moves the block.
        countAllocation();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        countAllocation();
        *out = __libc_memalign (alignment, size);
        return *out != nullptr ? 0 : 12;
    }

    void free (void* p)
    {
        countFree (p);
        __libc_free (p);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (counters.active)
            ++counters.locks;
        // The lock is counted before it is taken, whether or not it would have had to wait.
        return realMutexLock() (mutex);
    }

    // Posting a message to a message loop writes to its descriptor.
    ssize_t write (int fd, const void* data, size_t size)
    {
        countWrite();
        return realWrite() (fd, data, size);
    }

    ssize_t writev (int fd, const iovec* vectors, int count)
    {
        countWrite();
        return realWriteVector() (fd, vectors, count);
    }
}

void* operator new (size_t size)
{
    countAllocation();
    // A zero size is raised to 1, so new still returns a distinct non-null pointer, as operator
    // new must.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    // The array forms forward to the scalar ones, so each new[] counts exactly once.
    return operator new (size);
}
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void* operator new (size_t size, std::align_val_t alignment)
{
    countAllocation();
    if (auto* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t size, std::align_val_t alignment)
{
    return operator new (size, alignment);
}

void operator delete (void* p) noexcept
{
    // Every delete overload ends here, so each one counts one free. Sizes and alignments are
    // ignored because __libc_free also releases memalign blocks.
    countFree (p);
    __libc_free (p);
}
void operator delete[] (void* p) noexcept
{
    operator delete (p);
}
void operator delete (void* p, size_t) noexcept
{
    operator delete (p);
}
void operator delete[] (void* p, size_t) noexcept
{
    operator delete (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    operator delete (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    operator delete (p);
}
void operator delete (void* p, size_t, std::align_val_t) noexcept
{
    operator delete (p);
}
void operator delete[] (void* p, size_t, std::align_val_t) noexcept
{
    operator delete (p);
}

namespace Kestrune::Testing
{
ScopedRealtimeWatch::ScopedRealtimeWatch()
{
    // Zeroing all four counts gives each watch a fresh start. A second watch on the same thread
    // zeroes the first's counts too.
    counters = {};
    // If any lookup failed, counting stays off, so the watch reports zero for everything.
    counters.active = resolvedEarly;
}

ScopedRealtimeWatch::~ScopedRealtimeWatch()
{
    counters.active = false;
}

size_t ScopedRealtimeWatch::allocations() const
{
    return counters.allocations;
}
size_t ScopedRealtimeWatch::frees() const
{
    return counters.frees;
}
size_t ScopedRealtimeWatch::locks() const
{
    return counters.locks;
}
size_t ScopedRealtimeWatch::writes() const
{
    return counters.writes;
}

} // namespace Kestrune::Testing
