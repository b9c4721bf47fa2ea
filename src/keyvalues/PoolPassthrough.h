// Under AddressSanitizer the library's pools hand out plain heap blocks, so
// leaks and stale uses of single blocks are still caught. The fuzz targets'
// build (HX_NODE_POOL_POISONED) keeps the pools and has them poison what
// they hold instead: blocks given back and the gaps between blocks, with
// the longest-freed block handed out first. A stale use or an overrun is
// still caught, and a node costs no heap call, which under the sanitizer's
// allocator (a stack recorded per block) was a tenth of a parse.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define HX_POOL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HX_POOL_UNDER_ASAN 1
#endif
#endif

#if defined(HX_NODE_POOL_POISONED) && defined(HX_POOL_UNDER_ASAN)
#include <sanitizer/asan_interface.h>
#define HX_POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define HX_POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#elif defined(HX_NODE_POOL_POISONED)
#define HX_POOL_POISON(address, size) ((void)(address), (void)(size))
#define HX_POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#elif defined(HX_POOL_UNDER_ASAN)
#define HX_NODE_POOL_PASSTHROUGH 1
#endif
