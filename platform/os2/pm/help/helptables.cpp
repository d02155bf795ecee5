#include "helptables.h"

namespace os2help {

bool FindHelpTableEntry(HMODULE hmod, ULONG idTable, ULONG idWindow, HelpTableEntry* entry)
{
  const void* data = nullptr;
  if (LxQueryResource(hmod, RT_HELPTABLE, idTable, &data) != NO_ERROR || !data) return false;
  const auto* table = static_cast<const HELPWORDSDEF*>(data);
  // Four words per entry: window, subtable, 0xFFFF, extended help panel; a zero window ends it.
  for (ULONG i = 0; i + 4 <= table->cWords && table->aWords[i] != 0; i += 4) {
    if (table->aWords[i] == idWindow) {
      entry->idSubtable = table->aWords[i + 1];
      entry->idExtPanel = table->aWords[i + 3];
      return true;
    }
  }
  return false;
}

ULONG FindSubtablePanel(HMODULE hmod, ULONG idSubtable, ULONG idItem)
{
  const void* data = nullptr;
  if (LxQueryResource(hmod, RT_HELPSUBTABLE, idSubtable, &data) != NO_ERROR || !data) return 0;
  const auto* table = static_cast<const HELPWORDSDEF*>(data);
  if (table->cWords == 0) return 0;
  const ULONG perEntry = table->aWords[0];
  if (perEntry < 2) return 0;
  for (ULONG i = 1; i + perEntry <= table->cWords && table->aWords[i] != 0; i += perEntry)
    if (table->aWords[i] == idItem) return table->aWords[i + 1];
  return 0;
}

}  // namespace os2help
