/* The text of a message box that reports a failed system service. */
#ifndef FAILTEXT_H
#define FAILTEXT_H

#include <os2.h>

/* Room for the system's own text, the file's name and the reason. */
#define FAILURE_TEXT_SIZE 1024

/* The system's own text, and below it the name of the file and a plain reason for the
 * return code; the name stands once when the reason itself names the file. */
VOID FormatFailure(PSZ buffer, ULONG cbBuffer, PCSZ text, APIRET rc, PCSZ name);

#endif
