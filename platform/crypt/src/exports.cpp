// The module's exported entry points; everything else stays inside the module.
#include <gost89.h>
#include <gost89_multi.h>

#include "engine.h"

using gost89::choice;

extern "C" {

void kboxinit(void) { gost89::init(); }

void gostEncryptStr(const void* in, uint32_t inLen, void* out, uint32_t* outLen, const void* key) {
  gost89::encrypt_chunk(*choice().encrypt, in, inLen, out, key);
  if (outLen) *outLen = inLen;
}

void gostDecryptStr(const void* in, uint32_t inLen, void* out, const void* key) {
  gost89::decrypt_chunk(*choice().decrypt, in, inLen, out, key);
}

static int check_chunks(const gost89_chunk* chunks, unsigned count, const void* key) {
  if (count > GOST89_MAX_CHUNKS) return GOST89_E_COUNT;
  if (!key || (count && !chunks)) return GOST89_E_ARG;
  return GOST89_OK;
}

int gostEncryptChunks(const gost89_chunk* chunks, unsigned count, const void* key) {
  int rc = check_chunks(chunks, count, key);
  if (rc == GOST89_OK) gost89::encrypt_chunks(*choice().multi_encrypt, chunks, count, key);
  return rc;
}

int gostDecryptChunks(const gost89_chunk* chunks, unsigned count, const void* key) {
  int rc = check_chunks(chunks, count, key);
  if (rc == GOST89_OK) gost89::decrypt_chunks(*choice().multi_decrypt, chunks, count, key);
  return rc;
}

// The OS/2 layer's module registry, when the host process has one; the module itself links
// against nothing but the C library.
__attribute__((weak)) unsigned long LxRegisterModule(const char* name);

__attribute__((constructor)) static void register_module() {
  if (LxRegisterModule) LxRegisterModule("CRYPT");
}

}  // extern "C"
