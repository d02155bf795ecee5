#include "helptables.h"

namespace os2help {
namespace {

const HELPWORDSDEF* Words(HMODULE hmod, ULONG type, ULONG id)
{
  const void* data = nullptr;
  if (LxQueryResource(hmod, type, id, &data) != NO_ERROR) return nullptr;
  return static_cast<const HELPWORDSDEF*>(data);
}

}  // namespace

std::vector<HelpTableEntry> HelpTableEntries(HMODULE hmod, ULONG idTable)
{
  std::vector<HelpTableEntry> entries;
  const HELPWORDSDEF* table = Words(hmod, RT_HELPTABLE, idTable);
  if (!table) return entries;
  // Four words per entry: window, subtable, 0xFFFF, extended help panel; a zero window ends it.
  for (ULONG i = 0; i + 4 <= table->cWords && table->aWords[i] != 0; i += 4)
    entries.push_back({table->aWords[i], table->aWords[i + 1], table->aWords[i + 3]});
  return entries;
}

bool FindHelpTableEntry(HMODULE hmod, ULONG idTable, ULONG idWindow, HelpTableEntry* entry)
{
  for (const HelpTableEntry& e : HelpTableEntries(hmod, idTable)) {
    if (e.idWindow == idWindow) {
      *entry = e;
      return true;
    }
  }
  return false;
}

// Subtables: the words per entry first, then entries of item id and panel; a zero item ends it.
template <class Fn>
static void ForEachSubtableEntry(HMODULE hmod, ULONG idSubtable, Fn fn)
{
  const HELPWORDSDEF* table = Words(hmod, RT_HELPSUBTABLE, idSubtable);
  if (!table || table->cWords == 0) return;
  const ULONG perEntry = table->aWords[0];
  if (perEntry < 2) return;
  for (ULONG i = 1; i + perEntry <= table->cWords && table->aWords[i] != 0; i += perEntry)
    if (!fn(table->aWords[i], table->aWords[i + 1])) return;
}

ULONG FindSubtablePanel(HMODULE hmod, ULONG idSubtable, ULONG idItem)
{
  ULONG panel = 0;
  ForEachSubtableEntry(hmod, idSubtable, [&](ULONG item, ULONG res) {
    if (item == idItem) panel = res;
    return panel == 0;
  });
  return panel;
}

std::vector<ULONG> SubtablePanels(HMODULE hmod, ULONG idSubtable)
{
  std::vector<ULONG> panels;
  ForEachSubtableEntry(hmod, idSubtable, [&](ULONG, ULONG res) {
    panels.push_back(res);
    return true;
  });
  return panels;
}

}  // namespace os2help
