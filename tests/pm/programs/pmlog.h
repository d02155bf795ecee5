/* The message log of the sample programs: one line per message a window procedure handles,
 * on standard output, so a test can compare it with the order PM documents. */
#ifndef PMLOG_H
#define PMLOG_H

#include <os2.h>

/* "<who> <message name>" and, for the messages whose parameters matter, their values. */
VOID LogMessage(PCSZ who, ULONG msg, MPARAM mp1, MPARAM mp2);
/* A free line, printf style. */
VOID LogLine(PCSZ format, ...);

#endif
