/* GOST 28147-89 chunk cipher: the three entry points the program imports from module CRYPT. */
#ifndef GOST89_H
#define GOST89_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares the substitution tables. Call once before anything else; calling it again is harmless. */
void kboxinit(void);

/* Encrypts inLen bytes into out and stores the output length, which always equals inLen.
   key addresses 32 bytes. in and out are either the same buffer or do not overlap. */
void gostEncryptStr(const void* in, uint32_t inLen, void* out, uint32_t* outLen, const void* key);

/* Inverts gostEncryptStr for one chunk; writes inLen bytes to out. */
void gostDecryptStr(const void* in, uint32_t inLen, void* out, const void* key);

#ifdef __cplusplus
}
#endif

#endif
