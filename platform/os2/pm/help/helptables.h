// Lookups in a help table and its subtables, as registered resources.
#pragma once

#include <os2.h>

#include <vector>

namespace os2help {

struct HelpTableEntry {
  ULONG idWindow = 0;
  ULONG idSubtable = 0;
  ULONG idExtPanel = 0;
};

// The entry of a window id in help table idTable of module hmod; false when it has none.
bool FindHelpTableEntry(HMODULE hmod, ULONG idTable, ULONG idWindow, HelpTableEntry* entry);
// Every entry of help table idTable, in table order.
std::vector<HelpTableEntry> HelpTableEntries(HMODULE hmod, ULONG idTable);
// The panel of an item in a subtable; 0 when the subtable has no entry for it.
ULONG FindSubtablePanel(HMODULE hmod, ULONG idSubtable, ULONG idItem);
// Every panel a subtable names, in table order (a panel named twice comes twice).
std::vector<ULONG> SubtablePanels(HMODULE hmod, ULONG idSubtable);

}  // namespace os2help
