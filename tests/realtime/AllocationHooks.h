#pragma once

#include <cstddef>

namespace Kestrune::Testing
{
/** Counts heap allocations, frees and mutex locks made by this thread while an instance lives.
    The counting comes from replaced global operator new/delete and from malloc, free and
    pthread_mutex_lock interposed in this test executable. */
class ScopedRealtimeWatch
{
public:
    ScopedRealtimeWatch();
    ~ScopedRealtimeWatch();

    size_t allocations() const;
    size_t frees() const;
    size_t locks() const;
};

} // namespace Kestrune::Testing
