// Sanitizers: whether this translation unit is built with AddressSanitizer, under either compiler.
#pragma once

// g++ says so with __SANITIZE_ADDRESS__; clang (the fuzz build) only through __has_feature, and code
// that asked g++'s way alone ran its unsanitized paths there, unwatched by the checker.
#if defined(__SANITIZE_ADDRESS__)
#define VEK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEK_ASAN 1
#endif
#endif
#ifndef VEK_ASAN
#define VEK_ASAN 0
#endif
