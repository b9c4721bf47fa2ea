// Under AddressSanitizer the library's pools hand out plain heap blocks, so
// leaks and stale uses of single blocks are still caught.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define HX_NODE_POOL_PASSTHROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HX_NODE_POOL_PASSTHROUGH 1
#endif
#endif
