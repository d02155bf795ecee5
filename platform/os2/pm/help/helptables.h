// Lookups in a help table and its subtables, as registered resources.
#pragma once

#include <os2.h>

namespace os2help {

struct HelpTableEntry {
  ULONG idSubtable = 0;
  ULONG idExtPanel = 0;
};

// The entry of a window id in help table idTable of module hmod; false when it has none.
bool FindHelpTableEntry(HMODULE hmod, ULONG idTable, ULONG idWindow, HelpTableEntry* entry);
// The panel of an item in a subtable; 0 when the subtable has no entry for it.
ULONG FindSubtablePanel(HMODULE hmod, ULONG idSubtable, ULONG idItem);

}  // namespace os2help
