#include "tests/realtime/AllocationHooks.h"

#include <dlfcn.h>
#include <new>
#include <pthread.h>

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
    size_t allocations = 0, frees = 0, locks = 0;
};

thread_local Counters counters;

void countAllocation()
{
    if (counters.active)
        ++counters.allocations;
}

void countFree (void* p)
{
    if (counters.active && p != nullptr)
        ++counters.frees;
}

using MutexLock = int (*) (pthread_mutex_t*);

MutexLock realMutexLock()
{
    static const auto real = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    return real;
}

// Resolved before any counting starts, so the lookup itself is never counted.
const bool resolvedEarly = realMutexLock() != nullptr;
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
    return realMutexLock() (mutex);
}
}

void* operator new (size_t size)
{
    countAllocation();
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void* operator new (size_t size, std::align_val_t alignment)
{
    countAllocation();
    if (auto* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

void operator delete (void* p) noexcept
{
    countFree (p);
    __libc_free (p);
}
void operator delete[] (void* p) noexcept { operator delete (p); }
void operator delete (void* p, size_t) noexcept { operator delete (p); }
void operator delete[] (void* p, size_t) noexcept { operator delete (p); }
void operator delete (void* p, std::align_val_t) noexcept { operator delete (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { operator delete (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { operator delete (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { operator delete (p); }

namespace Kestrune::Testing
{
ScopedRealtimeWatch::ScopedRealtimeWatch()
{
    counters = {};
    counters.active = resolvedEarly;
}

ScopedRealtimeWatch::~ScopedRealtimeWatch()
{
    counters.active = false;
}

size_t ScopedRealtimeWatch::allocations() const { return counters.allocations; }
size_t ScopedRealtimeWatch::frees() const { return counters.frees; }
size_t ScopedRealtimeWatch::locks() const { return counters.locks; }

} // namespace Kestrune::Testing
