#pragma once

// How the C library's allocator holds the memory of images. Pictures are decoded and let go
// again (the calendar keeps only their scaled copies), and Qt converts and scales large images
// on its thread pool. By default glibc gives each thread that allocates an arena of its own,
// which keeps what it touched, and raises its threshold for mapping a large block separately
// after the first one is freed, so that later images land in the heap, where what is freed
// between kept blocks stays with the process.
//
// KeepImageMemoryReturnable keeps one arena for all threads and maps every block of 128 KiB or
// more on its own, so that a freed image goes back to the system at once. It is called first
// thing in main: what Qt allocates and frees while it starts (fonts, the platform plugin)
// raises the threshold as well. Elsewhere than glibc it does nothing.
void KeepImageMemoryReturnable();
