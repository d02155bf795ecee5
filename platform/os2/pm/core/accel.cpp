// Accelerator tables: made from an ACCELTABLE or a resource, set into a frame or into the
// queue. A frame's key handling looks in the frame's table, then in the queue's.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

struct Table {
  USHORT codepage = 0;
  std::vector<ACCEL> entries;
};

struct AccelTables {
  std::map<HACCEL, Table> tables;
  std::map<HWND, HACCEL> frames;  // the table set into each frame
  HACCEL queue = NULLHANDLE;      // the queue's table (WinSetAccelTable with no window)
  HACCEL next = 0x4000;
};

AccelTables& Tables() {
  static AccelTables t;
  return t;
}

HACCEL Make(USHORT codepage, const ACCEL* first, ULONG count) {
  AccelTables& t = Tables();
  HACCEL h = t.next++;
  t.tables.emplace(h, Table{codepage, std::vector<ACCEL>(first, first + count)});
  return h;
}

Table* TableOf(HACCEL haccel) {
  auto it = Tables().tables.find(haccel);
  return it == Tables().tables.end() ? nullptr : &it->second;
}

const std::vector<ACCEL>* EntriesOf(HACCEL haccel) {
  Table* t = TableOf(haccel);
  return t ? &t->entries : nullptr;
}

}  // namespace

const std::vector<ACCEL>* FrameAccelTable(HWND frame) {
  auto it = Tables().frames.find(frame);
  return it == Tables().frames.end() ? nullptr : EntriesOf(it->second);
}

const std::vector<ACCEL>* QueueAccelTable() { return EntriesOf(Tables().queue); }

void ForgetAccelTable(HWND frame) {
  AccelTables& t = Tables();
  auto it = t.frames.find(frame);
  if (it == t.frames.end()) return;
  // A table set into a frame goes with the frame.
  if (it->second != t.queue) t.tables.erase(it->second);
  t.frames.erase(it);
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

HACCEL APIENTRY WinCreateAccelTable(HAB, PACCELTABLE pAccelTable) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  if (!pAccelTable) {
    FailWith(PMERR_PARAMETER_OUT_OF_RANGE);
    return NULLHANDLE;
  }
  return Make(pAccelTable->codepage, pAccelTable->aaccel, pAccelTable->cAccel);
}

HACCEL APIENTRY WinLoadAccelTable(HAB, HMODULE hmod, ULONG idAccelTable) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  auto* def = static_cast<const ACCELTABLEDEF*>(QueryResource(hmod, RT_ACCELTABLE, idAccelTable));
  if (!def) {
    FailWith(PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }
  return Make(def->codepage, def->aaccel, def->cAccel);
}

BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel) {
  if (RefusedOffWindowThread()) return FALSE;
  AccelTables& t = Tables();
  if (!t.tables.erase(haccel)) {
    FailWith(PMERR_INVALID_HACCEL);
    return FALSE;
  }
  if (t.queue == haccel) t.queue = NULLHANDLE;
  std::erase_if(t.frames, [&](const auto& f) { return f.second == haccel; });
  return TRUE;
}

// hwndFrame NULLHANDLE: the queue's table. NULLHANDLE for haccel takes the table away; the
// table that was set stays the caller's.
BOOL APIENTRY WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame) {
  if (RefusedOffWindowThread()) return FALSE;
  AccelTables& t = Tables();
  if (haccel != NULLHANDLE && !TableOf(haccel)) {
    FailWith(PMERR_INVALID_HACCEL);
    return FALSE;
  }
  if (hwndFrame == NULLHANDLE) {
    t.queue = haccel;
    return TRUE;
  }
  if (!FindOrFail(hwndFrame)) return FALSE;
  if (haccel == NULLHANDLE)
    t.frames.erase(hwndFrame);
  else
    t.frames[hwndFrame] = haccel;
  return TRUE;
}

HACCEL APIENTRY WinQueryAccelTable(HAB, HWND hwndFrame) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  AccelTables& t = Tables();
  if (hwndFrame == NULLHANDLE) return t.queue;
  if (!FindOrFail(hwndFrame)) return NULLHANDLE;
  auto it = t.frames.find(hwndFrame);
  return it == t.frames.end() ? NULLHANDLE : it->second;
}

// The bytes an ACCELTABLE of the table takes, copied up to cbCopyMax; with no buffer only the
// size needed is told.
ULONG APIENTRY WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax) {
  if (RefusedOffWindowThread()) return 0;
  const Table* found = TableOf(haccel);
  if (!found) {
    FailWith(PMERR_INVALID_HACCEL);
    return 0;
  }
  const std::vector<ACCEL>* table = &found->entries;
  const ULONG header = offsetof(ACCELTABLE, aaccel);
  const ULONG size = header + ULONG(table->size() * sizeof(ACCEL));
  if (!pAccelTable) return size;
  if (cbCopyMax < header) {
    FailWith(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  const ULONG count = std::min<ULONG>(ULONG(table->size()), (cbCopyMax - header) / sizeof(ACCEL));
  pAccelTable->cAccel = USHORT(count);
  pAccelTable->codepage = found->codepage;
  std::memcpy(pAccelTable->aaccel, table->data(), count * sizeof(ACCEL));
  return header + count * ULONG(sizeof(ACCEL));
}

}  // extern "C"
