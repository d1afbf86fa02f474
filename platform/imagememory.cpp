#include "platform/imagememory.h"

#include <cstdlib> // defines __GLIBC__ where it is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// glibc's own starting threshold, pinned: setting it stops the dynamic raising.
constexpr int kMapThreshold = 128 * 1024;

} // namespace

void KeepImageMemoryReturnable()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
#endif
}
