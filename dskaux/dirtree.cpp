/* DSKAUX directory tree creation. */
#include "dskaux.h"

#include <string.h>

#define DEFAULT_MAX_PATH 99

/* Creates and enters each component of path in turn, from the root of the
 * current drive. Keeps no state between calls: the splitting position is local. */
ULONG APIENTRY createDirTree(PCSZ path, PEAOP2 eaop)
{
  ULONG maxPath = DEFAULT_MAX_PATH;
  PSZ buffer = NULL;
  PSZ component;
  PSZ end;
  APIRET rc;

  rc = DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_PATH_LENGTH, &maxPath, sizeof(maxPath));
  if (strlen(path) >= maxPath)
    return ERROR_FILENAME_EXCED_RANGE;
  if (DosAllocMem((PPVOID)&buffer, maxPath, PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR || buffer == NULL)
    return ERROR_NOT_ENOUGH_MEMORY;
  strcpy(buffer, path);

  DosSetCurrentDir("\\");

  component = buffer;
  while (*component != '\0') {
    if (*component == '\\') {
      component++;
      continue;
    }
    end = strchr(component, '\\');
    if (end != NULL)
      *end = '\0';
    DosCreateDir(component, eaop);
    rc = DosSetCurrentDir(component);
    if (rc != NO_ERROR || end == NULL)
      break;
    component = end + 1;
  }

  DosFreeMem(buffer);
  return rc;
}
