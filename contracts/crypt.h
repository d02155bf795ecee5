/* The cipher library, as the program calls it. */
#ifndef CONTRACTS_CRYPT_H
#define CONTRACTS_CRYPT_H

#include <os2.h>

OS2_BEGIN_DECLS
VOID APIENTRY kboxinit(VOID);
VOID APIENTRY gostEncryptStr(const void* in, ULONG inLen, void* out, ULONG* outLen, const void* key);
VOID APIENTRY gostDecryptStr(const void* in, ULONG inLen, void* out, const void* key);
OS2_END_DECLS

#endif
