/* Icon 1: a padlock drawn at any size, for the icon resource and the desktop icon files. */
#ifndef ICON_H
#define ICON_H

#include <os2.h>

/* Fills size*size pixels, non-premultiplied 0xAARRGGBB, rows top to bottom. */
VOID IconDraw(ULONG size, ULONG* pixels);

#endif
