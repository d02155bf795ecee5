#include "failtext.h"

#include <stdio.h>
#include <string.h>

VOID FormatFailure(PSZ buffer, ULONG cbBuffer, PCSZ text, APIRET rc, PCSZ name)
{
  CHAR reason[FAILURE_TEXT_SIZE / 2];

  DosQueryErrorText(rc, name, reason, sizeof(reason));
  if (strstr(reason, name) != NULL)
    snprintf(buffer, cbBuffer, "%s\n\n%s", text, reason);
  else
    snprintf(buffer, cbBuffer, "%s\n\n%s\n%s", text, name, reason);
}
