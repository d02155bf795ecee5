/* Icon 1 of the main window, drawn at start; main.rc holds the menu, accelerators and strings. */
#include <os2.h>

#include "icon.h"
#include "main_res.h"

static ULONG icon32[32 * 32];
static ULONG icon40[40 * 40];

static const ICONIMAGEDEF mainIconImages[] = {
  { 32, 32, icon32 },
  { 40, 40, icon40 },
};

static const ICONDEF mainIcon = { sizeof(mainIconImages) / sizeof(mainIconImages[0]), mainIconImages };

static const RESOURCEDEF mainResources[] = {
  { RT_POINTER, ID_MAINFRAME, &mainIcon },
};

static APIRET RegisterMainResources(VOID)
{
  IconDraw(32, icon32);
  IconDraw(40, icon40);
  return LxRegisterResources(NULLHANDLE, mainResources, sizeof(mainResources) / sizeof(mainResources[0]));
}

static const APIRET mainResourcesRegistered = RegisterMainResources();
