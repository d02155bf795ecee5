/* Authenticated encryption with MGM, the Multilinear Galois Mode of RFC 9058, over Magma: the
   block cipher of the chunk calls with the same S-box set (id-tc26-gost-28147-param-Z).
   Keys, nonces and tags are in the byte order of RFC 8891 / RFC 9058, not the little-endian
   word order of the chunk calls. Constant time in the key and the data; the tag check too. */
#ifndef GOST89_MGM_H
#define GOST89_MGM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GOST89_MGM_TAG_BYTES 8u
/* A message may hold at most this many bytes (the bit lengths are 32-bit halves of a block). */
#define GOST89_MGM_MAX_BYTES ((size_t)1 << 29)

enum {
  GOST89_MGM_OK = 0,
  GOST89_MGM_E_ARG = 1, /* a null pointer with a non-zero length, or a length over the limit */
  GOST89_MGM_E_TAG = 2  /* the tag does not match: the output is all zeros */
};

/* nonce: 8 bytes, the first bit ignored (the RFC's 63-bit ICN). in and out are the same buffer
   or disjoint; out receives len bytes, tag GOST89_MGM_TAG_BYTES. */
int gostMgmSeal(const void* key, const void* nonce, const void* ad, size_t adLen, const void* in,
                size_t len, void* out, void* tag);
/* Writes the plaintext to out only as the call's result: on a tag mismatch out is cleared. */
int gostMgmOpen(const void* key, const void* nonce, const void* ad, size_t adLen, const void* in,
                size_t len, const void* tag, void* out);

#ifdef __cplusplus
}
#endif

#endif
