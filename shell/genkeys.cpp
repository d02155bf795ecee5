/* Generate keys: the key library's dialog 300 works on selectedKeys. */
#include <string.h>

#include "shell.h"
#include "genkeys.h"
#include "tarnvel.h"

/* An empty selected set starts from the default keys when there are any. */
static VOID PrepareSelectedKeys(VOID)
{
  if (selectedKeys.valid != 0)
    return;
  if (defaultKeys.valid == 1) {
    memcpy(&selectedKeys, &defaultKeys, sizeof(KeySet));
    selectedKeys.libraryWord10 = 0;
    selectedKeys.valid = 1;
  } else {
    clrKeys(&selectedKeys);
  }
}

VOID GenerateKeys(HWND hwndOwner)
{
  HMODULE hmodKeys;

  PrepareSelectedKeys();
  cryptDll_GrkInit(&selectedKeys, hab);
  if (DosQueryModuleHandle(keyLibraryName, &hmodKeys) != NO_ERROR)
    return;
  WinDlgBox(HWND_DESKTOP, hwndOwner, cryptGenRand_dllFunc, hmodKeys, DLG_GENKEYS, NULL);
}
