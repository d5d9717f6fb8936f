#pragma once

#include <cstddef>

namespace Kestrune::Testing
{
/** Counts heap allocations, frees (of null pointers too), mutex locks and writes to descriptors made by this thread
    while an instance lives. The counting comes from replaced global operator new/delete and
    from malloc, free, pthread_mutex_lock, write and writev interposed in this test executable;
    they are exported, so the plug-in binaries it loads call them too. */
class ScopedRealtimeWatch
{
public:
    ScopedRealtimeWatch();
    ~ScopedRealtimeWatch();

    size_t allocations() const;
    size_t frees() const;
    size_t locks() const;
    size_t writes() const;
};

} // namespace Kestrune::Testing
