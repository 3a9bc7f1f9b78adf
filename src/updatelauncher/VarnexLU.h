#pragma once

// The two exports of the update launcher. Texts are single-byte and zero-terminated and stay owned by
// the caller; the product-code text may be overwritten with a replacement code, never past its current
// end (strlen). Results: -1 empty code, -2 empty title, -3 service not installed, -4 unexpected error,
// 0..32 the platform refused to start the service (platform error code), > 32 the service was started.

#include <stdint.h>

#if defined(VARNEXLU_BUILDING)
#  define VARNEXLU_EXPORT __attribute__((visibility("default")))
#else
#  define VARNEXLU_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

VARNEXLU_EXPORT int32_t VarnexLiveUpdate(char *productCode, const char *programTitle, const char *programFolder);

VARNEXLU_EXPORT int32_t VarnexLiveUpdateEx(int32_t reserved, int32_t showMessages, char *productCode,
                                           const char *programTitle, const char *programFolder);

#ifdef __cplusplus
}
#endif
