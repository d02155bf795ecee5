// The module's MGM entry points.
#include <gost89_mgm.h>

#include "mgm.h"

namespace {

// The caller's key is its own; the round keys and the vector registers are wiped here.
int crypt(bool seal, const void* key, const void* nonce, const void* ad, size_t ad_len, const void* in,
          size_t len, void* out, uint64_t* tag) {
  // A null ad or in/out is accepted when its length is zero, and both lengths are bounded before
  // any key work, so a rejected call leaves *tag and out untouched.
  if (!key || !nonce || (ad_len && !ad) || (len && (!in || !out)) || len > GOST89_MGM_MAX_BYTES ||
      ad_len > GOST89_MGM_MAX_BYTES)
    return GOST89_MGM_E_ARG;
  gost89::init();
  // The encrypting engine serves opening too: MGM runs the cipher forward in both directions.
  const gost89::Engine& e = *gost89::choice().multi_encrypt;
  gost89::WipedRoundKeys rk;
  gost89::mgm_round_keys(key, rk);
  *tag = gost89::mgm_crypt(e, gost89::gf_choice(), rk, seal, gost89::load_be64(static_cast<const unsigned char*>(nonce)),
                           static_cast<const unsigned char*>(ad), ad_len, static_cast<const unsigned char*>(in), len,
                           static_cast<unsigned char*>(out));
  if (e.clear_registers) e.clear_registers();
  return GOST89_MGM_OK;
}

}  // namespace

extern "C" {

int gostMgmSeal(const void* key, const void* nonce, const void* ad, size_t adLen, const void* in, size_t len,
                void* out, void* tag) {
  uint64_t t;
  int rc = tag ? crypt(true, key, nonce, ad, adLen, in, len, out, &t) : GOST89_MGM_E_ARG;
  // t is set only when crypt succeeds, so on an error the caller's tag keeps its old bytes.
  if (rc == GOST89_MGM_OK) gost89::store_be64(static_cast<unsigned char*>(tag), t);
  return rc;
}

int gostMgmOpen(const void* key, const void* nonce, const void* ad, size_t adLen, const void* in, size_t len,
                const void* tag, void* out) {
  uint64_t t;
  // Plaintext is already in out before the tag is compared, hence the wipe on a mismatch.
  int rc = tag ? crypt(false, key, nonce, ad, adLen, in, len, out, &t) : GOST89_MGM_E_ARG;
  if (rc != GOST89_MGM_OK) return rc;
  // Compared without a branch on the bytes; only the verdict is public.
  uint64_t diff = t ^ gost89::load_be64(static_cast<const unsigned char*>(tag));
  // Folds any nonzero difference to 1: for 4, 4 | -4 has its top bit set, giving 1; 0 stays 0.
  diff = (diff | (0 - diff)) >> 63;
  if (diff) {
    // Volatile keeps the compiler from dropping these stores; with in == out the ciphertext is
    // zeroed as well.
    volatile unsigned char* p = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < len; ++i) p[i] = 0;
    return GOST89_MGM_E_TAG;
  }
  return GOST89_MGM_OK;
}

}  // extern "C"
