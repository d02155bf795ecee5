// Help instances: an object window per instance that takes the HM_* messages, the
// association with application windows, and the F1 route through the help tables.
#include <os2.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "helphook.h"
#include "helplibrary.h"
#include "helptables.h"
#include "helpview.h"

#ifndef TARNVEL_HELP_DATADIR
#define TARNVEL_HELP_DATADIR "/usr/local/share/tarnvel"
#endif
#ifndef TARNVEL_HELP_DATADIR_FROM_PROGRAM
#define TARNVEL_HELP_DATADIR_FROM_PROGRAM "../share/tarnvel"
#endif

namespace os2help {
namespace {

constexpr char kInstanceClass[] = "LxHelpInstance";

struct Instance {
  HAB hab = NULLHANDLE;
  HMODULE hmodTable = NULLHANDLE;
  ULONG idTable = 0;  // 0: no help table
  std::string title;
  std::string libraryName;
  std::string loadError;  // empty when the library was read
  HelpLibrary library;
  std::unique_ptr<HelpView> window;
  HWND hwndApp = NULLHANDLE;
};

std::map<HWND, std::unique_ptr<Instance>>& Instances()
{
  static std::map<HWND, std::unique_ptr<Instance>> instances;
  return instances;
}

Instance* FindInstance(HWND hwndHelp)
{
  auto it = Instances().find(hwndHelp);
  return it == Instances().end() ? nullptr : it->second.get();
}

// The instance associated with hwnd or with the nearest of its owners and parents.
Instance* InstanceFor(HWND hwnd)
{
  for (int depth = 0; hwnd != NULLHANDLE && depth < 64; ++depth) {
    for (auto& [h, inst] : Instances())
      if (inst->hwndApp == hwnd) return inst.get();
    HWND next = WinQueryWindow(hwnd, QW_OWNER);
    if (next == NULLHANDLE) next = WinQueryWindow(hwnd, QW_PARENT);
    if (next == HWND_DESKTOP || next == HWND_OBJECT) break;
    hwnd = next;
  }
  return nullptr;
}

// The library is looked for where it is installed (beside the executable, in the data
// directory of the installation the executable is in, since a package's prefix need not be the
// configured one, then in the configured data directory) before the current directory, so a
// file there cannot stand in for it; a name with a directory is taken as given.
std::string LocateLibrary(const std::string& name)
{
  if (name.find_first_of("/\\:") != std::string::npos) {
    CHAR native[CCHMAXPATH];
    std::error_code ec;
    if (LxPathToNative(name.c_str(), native, sizeof(native)) == NO_ERROR && std::filesystem::exists(native, ec))
      return native;
    return {};
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path programDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  const fs::path current = fs::current_path(ec);
  const fs::path dirs[] = {programDir, programDir / TARNVEL_HELP_DATADIR_FROM_PROGRAM, TARNVEL_HELP_DATADIR,
                           current};
  for (const fs::path& dir : dirs) {
    if (dir.empty()) continue;
    const fs::path candidate = dir / name;
    if (fs::is_regular_file(candidate, ec)) return fs::absolute(candidate, ec).string();
  }
  return {};
}

void Load(Instance* inst)
{
  const std::string path = LocateLibrary(inst->libraryName);
  if (path.empty()) {
    inst->loadError = "The help library " + inst->libraryName +
                      " was not found beside the program, in " + TARNVEL_HELP_DATADIR +
                      " or in the current directory.";
    return;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    inst->loadError = "The help library " + path + " cannot be read.";
    return;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  std::string text(ec ? 0 : std::min<uintmax_t>(size, 16 * 1024 * 1024), '\0');
  f.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(f.gcount()));
  std::string why;
  if (!inst->library.Parse(text, &why))
    inst->loadError = "The help library " + path + " is damaged (" + why + ").";
}

void ReportError(Instance* inst, const std::string& text)
{
  HWND owner = WinQueryActiveWindow(HWND_DESKTOP);
  WinMessageBox(HWND_DESKTOP, owner, text.c_str(), inst->title.c_str(), 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

// For the index: the window each control's panel belongs to, named by the title of the
// window's extended help panel. The window's own panel is not a control's.
std::map<int, std::string> WindowsOfPanels(const Instance* inst)
{
  std::map<int, std::string> windowOf;
  for (const HelpTableEntry& entry : HelpTableEntries(inst->hmodTable, inst->idTable)) {
    const HelpPanel* window = inst->library.Find((int)entry.idExtPanel);
    if (!window) continue;
    for (ULONG res : SubtablePanels(inst->hmodTable, entry.idSubtable)) {
      if (res == entry.idExtPanel) continue;
      std::string& name = windowOf[(int)res];
      if (name.empty())
        name = window->title;
      else if (name != window->title && name.find(", " + window->title) == std::string::npos)
        name += ", " + window->title;
    }
  }
  return windowOf;
}

// Shows a panel (or one of the window's own pages); errors become a message box.
BOOL Display(Instance* inst, int res)
{
  if (!inst->loadError.empty()) {
    ReportError(inst, inst->loadError);
    return FALSE;
  }
  if (!inst->window)
    inst->window = HelpView::Create(inst->library, inst->title, WindowsOfPanels(inst));
  if (!inst->window->ShowPanel(res)) {
    ReportError(inst, "Help panel " + std::to_string(res) + " is not in the help library " +
                          inst->libraryName + ".");
    return FALSE;
  }
  return TRUE;
}

// Extended help of a window: its own entry in the help table, else the application window's.
ULONG ExtendedPanel(Instance* inst, HWND hwnd)
{
  HelpTableEntry entry;
  for (HWND h : {hwnd, inst->hwndApp}) {
    if (h == NULLHANDLE) continue;
    if (FindHelpTableEntry(inst->hmodTable, inst->idTable, WinQueryWindowUShort(h, QWS_ID), &entry))
      return entry.idExtPanel;
  }
  return 0;
}

ULONG KeysPanel(Instance* inst)
{
  for (HWND h : {WinQueryActiveWindow(HWND_DESKTOP), inst->hwndApp}) {
    if (h == NULLHANDLE) continue;
    HWND client = WinWindowFromID(h, FID_CLIENT);
    ULONG res = (ULONG)(uintptr_t)WinSendMsg(client ? client : h, HM_QUERY_KEYS_HELP, MPVOID, MPVOID);
    if (res != 0) return res;
  }
  return 0;
}

MRESULT EXPENTRY HelpInstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  Instance* inst = FindInstance(hwnd);
  if (!inst) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case HM_HELP_INDEX:
      return (MRESULT)(uintptr_t)!Display(inst, HelpView::kIndex);
    case HM_HELP_CONTENTS:
      return (MRESULT)(uintptr_t)!Display(inst, HelpView::kContents);
    case HM_DISPLAY_HELP: {
      int res = SHORT1FROMMP(mp1);
      return (MRESULT)(uintptr_t)!Display(inst, res == 0 ? HelpView::kUsingHelp : res);
    }
    case HM_EXT_HELP: {
      ULONG res = ExtendedPanel(inst, WinQueryActiveWindow(HWND_DESKTOP));
      if (res == 0) {
        ReportError(inst, "There is no general help for this window.");
        return (MRESULT)1;
      }
      return (MRESULT)(uintptr_t)!Display(inst, (int)res);
    }
    case HM_KEYS_HELP: {
      ULONG res = KeysPanel(inst);
      if (res == 0) {
        ReportError(inst, "There is no keys help for this window.");
        return (MRESULT)1;
      }
      return (MRESULT)(uintptr_t)!Display(inst, (int)res);
    }
    case HM_DISMISS_WINDOW:
      if (inst->window) inst->window->Hide();
      return (MRESULT)0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// F1, WM_HELP and help buttons: the focused control's panel from the window's subtable, else
// the window's extended help panel.
BOOL HandleHelpRequest(const HelpRequest& request)
{
  Instance* inst = InstanceFor(request.hwndActive);
  if (!inst) return FALSE;
  HelpTableEntry entry;
  if (!FindHelpTableEntry(inst->hmodTable, inst->idTable, request.idWindow, &entry)) return FALSE;
  ULONG res = FindSubtablePanel(inst->hmodTable, entry.idSubtable, request.idItem);
  if (res == 0) res = entry.idExtPanel;
  if (res == 0) return FALSE;
  Display(inst, (int)res);
  return TRUE;
}

}  // namespace
}  // namespace os2help

using namespace os2help;

HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinit)
{
  if (!phinit || phinit->cb < sizeof(HELPINIT)) return NULLHANDLE;
  APIRET rc = NO_ERROR;
  if (LxFaultHit("WinCreateHelpInstance", &rc)) {
    phinit->ulReturnCode = rc;
    return NULLHANDLE;
  }
  static bool registered = false;
  if (!registered) {
    if (!WinRegisterClass(hab, kInstanceClass, HelpInstanceProc, 0, 0)) return NULLHANDLE;
    registered = true;
  }
  HWND hwnd = WinCreateWindow(HWND_OBJECT, kInstanceClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                              nullptr, nullptr);
  if (hwnd == NULLHANDLE) return NULLHANDLE;

  auto inst = std::make_unique<Instance>();
  inst->hab = hab;
  inst->hmodTable = phinit->hmodHelpTableModule;
  // A help table given by resource: its id in the low word, 0xFFFF above it.
  const uintptr_t table = reinterpret_cast<uintptr_t>(phinit->phtHelpTable);
  if ((table & 0xFFFF0000u) == 0xFFFF0000u) inst->idTable = table & 0xFFFFu;
  inst->title = phinit->pszHelpWindowTitle ? phinit->pszHelpWindowTitle : "Help";
  inst->libraryName = phinit->pszHelpLibraryName ? phinit->pszHelpLibraryName : "";
  Load(inst.get());
  phinit->ulReturnCode = 0;
  Instances()[hwnd] = std::move(inst);
  LxSetHelpHandler(HandleHelpRequest);
  return hwnd;
}

BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelp)
{
  auto it = Instances().find(hwndHelp);
  if (it == Instances().end()) return FALSE;
  Instances().erase(it);
  WinDestroyWindow(hwndHelp);
  if (Instances().empty()) LxSetHelpHandler(nullptr);
  return TRUE;
}

BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelp, HWND hwndApp)
{
  if (hwndHelp == NULLHANDLE) {
    for (auto& [h, inst] : Instances())
      if (inst->hwndApp == hwndApp) inst->hwndApp = NULLHANDLE;
    return TRUE;
  }
  Instance* inst = FindInstance(hwndHelp);
  if (!inst) return FALSE;
  inst->hwndApp = hwndApp;
  return TRUE;
}

HWND APIENTRY WinQueryHelpInstance(HWND hwndApp)
{
  Instance* inst = InstanceFor(hwndApp);
  if (!inst) return NULLHANDLE;
  for (auto& [h, i] : Instances())
    if (i.get() == inst) return h;
  return NULLHANDLE;
}
