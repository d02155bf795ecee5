/* Several independent chunks in one call, one CBC chain per SIMD lane.
   The output of every chunk is byte for byte what gostEncryptStr / gostDecryptStr give for it. */
#ifndef GOST89_MULTI_H
#define GOST89_MULTI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GOST89_MAX_CHUNKS 32u

enum {
  GOST89_OK = 0,
  GOST89_E_COUNT = 1, /* more than GOST89_MAX_CHUNKS chunks */
  GOST89_E_ARG = 2    /* null key, or null chunk array with a non-zero count */
};

/* One chunk: in and out either the same buffer or disjoint; out receives len bytes. */
typedef struct gost89_chunk {
  const void* in;
  void* out;
  uint32_t len;
} gost89_chunk;

/* Both return GOST89_OK or an error code; on error nothing is written. */
int gostEncryptChunks(const gost89_chunk* chunks, unsigned count, const void* key);
int gostDecryptChunks(const gost89_chunk* chunks, unsigned count, const void* key);

#ifdef __cplusplus
}
#endif

#endif
