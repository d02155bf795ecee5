// The date and time of day.
#include <bsedos.h>
#include <bseerr.h>
#include <os2lx.h>

#include <time.h>

#include "util.h"

APIRET APIENTRY DosGetDateTime(PDATETIME pdt) {
  OS2_FAULT_POINT("DosGetDateTime");
  if (!pdt) return ERROR_INVALID_PARAMETER;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  if (!::localtime_r(&now.tv_sec, &local)) return ERROR_INVALID_PARAMETER;
  pdt->hours = UCHAR(local.tm_hour);
  pdt->minutes = UCHAR(local.tm_min);
  pdt->seconds = UCHAR(local.tm_sec);
  pdt->hundredths = UCHAR(now.tv_nsec / 10000000);
  pdt->day = UCHAR(local.tm_mday);
  pdt->month = UCHAR(local.tm_mon + 1);
  pdt->year = USHORT(local.tm_year + 1900);
  pdt->timezone = SHORT(-local.tm_gmtoff / 60);
  pdt->weekday = UCHAR(local.tm_wday);
  return NO_ERROR;
}
