#include "pmtest_support.h"

#include <filesystem>
#include <system_error>

namespace pmtest {
namespace {

using namespace std::string_literals;

const PRESPARAMDEF kStatusColor[] = {{PP_FOREGROUNDCOLOR, 0x006400, nullptr}};
const PRESPARAMDEF kBigFont[] = {{PP_FONTNAMESIZE, 0, "24.helv"}, {PP_FOREGROUNDCOLOR, 0x000080, nullptr}};

const DLGITEMDEF kControls[] = {
    {kDlgControls, WC_FRAME, "Layer test dialog", WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, 20, 20,
     240, 150, FCF_TITLEBAR | FCF_SYSMENU, 0, nullptr},
    {ID_LABEL, WC_STATIC, "Name :", WS_VISIBLE | SS_TEXT | WS_GROUP | DT_LEFT | DT_TOP, 8, 126, 60, 8, 0, 1,
     kStatusColor},
    {ID_ENTRY, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL, 10, 114, 140, 8, 0, 0, nullptr},
    {ID_GROUP, WC_STATIC, "Choice", WS_VISIBLE | SS_GROUPBOX, 6, 60, 100, 46, 0, 0, nullptr},
    {ID_RADIO1, WC_BUTTON, "One", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 12, 86, 80, 10, 0, 0,
     nullptr},
    {ID_RADIO2, WC_BUTTON, "Two", WS_VISIBLE | BS_AUTORADIOBUTTON, 12, 76, 80, 10, 0, 0, nullptr},
    {ID_RADIO3, WC_BUTTON, "Three", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 12, 64, 80, 10, 0, 0,
     nullptr},
    {ID_CHECK, WC_BUTTON, "~Check me", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 120, 90, 100, 10, 0, 0, nullptr},
    {ID_COMBO, WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 120, 40, 40, 40, 0, 0, nullptr},
    {ID_OK, WC_BUTTON, "~OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 6, 4, 40, 14, 0, 0, nullptr},
    {ID_HELP, WC_BUTTON, "~Help", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_HELP, 52, 4, 40, 14, 0, 0, nullptr},
    {ID_DISABLED, WC_BUTTON, "Off", WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 98, 4, 40, 14, 0, 0,
     nullptr},
    {ID_BAR, WC_STATIC, "", WS_VISIBLE | SS_TEXT | WS_GROUP, 8, 30, 150, 10, 0, 0, nullptr},
    {ID_RECT, WC_STATIC, "", WS_VISIBLE | SS_FGNDRECT | WS_GROUP, 8, 35, 150, 5, 0, 0, nullptr},
    {ID_BIGTEXT, WC_STATIC, "Wide", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 160, 100, 76, 30, 0, 2, kBigFont},
    {ID_SECRET, WC_ENTRYFIELD, "secret", WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_UNREADABLE, 160, 70, 70, 8, 0, 0,
     nullptr},
    {ID_ICON, WC_STATIC, "#1", WS_VISIBLE | SS_ICON, 200, 4, 20, 16, 0, 0, nullptr},
};
const DLGTEMPLATEDEF kControlsTemplate = {850, 0, sizeof kControls / sizeof kControls[0], kControls};

const DLGITEMDEF kPlain[] = {
    {kDlgPlain, WC_FRAME, "Plain", WS_VISIBLE | FS_DLGBORDER, 30, 30, 120, 60, FCF_TITLEBAR | FCF_SYSMENU, 0, nullptr},
    {1, WC_BUTTON, "OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 6, 4, 40, 14, 0, 0, nullptr},
    {2, WC_BUTTON, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 50, 4, 40, 14, 0, 0, nullptr},
    {3, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 8, 30, 100, 8, 0, 0, nullptr},
};
const DLGTEMPLATEDEF kPlainTemplate = {850, 3, sizeof kPlain / sizeof kPlain[0], kPlain};

const MENUITEMDEF kMenuItems[] = {
    {0, IDM_FILE, MIS_TEXT | MIS_SUBMENU, 0, "~File"},
    {1, IDM_OPEN, MIS_TEXT, 0, "~Open"},
    {1, 0xFFFF, MIS_SEPARATOR | MIS_STATIC, 0, nullptr},
    {1, IDM_EXIT, MIS_TEXT, 0, "E~xit \tF3"},
    {0, IDM_TOOLS, MIS_TEXT | MIS_SUBMENU, 0, "~Tools"},
    {1, IDM_GENERATE, MIS_TEXT, 0, "~Generate \tALT+G"},
    {0, IDM_HELP, MIS_TEXT | MIS_SUBMENU, 0, "~Help"},
    {1, IDM_HELPINDEX, MIS_TEXT, 0, "Help ~index"},
};
const MENUDEF kMenu = {sizeof kMenuItems / sizeof kMenuItems[0], kMenuItems};

const ACCEL kAccels[] = {
    {AF_CHAR | AF_ALT, 'g', IDM_GENERATE},
    {AF_VIRTUALKEY, VK_F3, IDM_EXIT},
};
const ACCELTABLEDEF kAccelTable = {850, 2, kAccels};

const STRINGDEF kStrings[] = {
    {1, "Plain text"},
    {2, "Grüße aus Köln"},  // multi-byte characters
    {3, ""},
};
const STRINGTABLEDEF kStringTable = {3, kStrings};

// A 16x16 and a 32x32 icon: a red square with a blue border.
std::vector<ULONG> IconPixels(int size) {
  std::vector<ULONG> px(size * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      px[y * size + x] = (x == 0 || y == 0 || x == size - 1 || y == size - 1) ? 0xff0000ff : 0xffff0000;
  return px;
}
const std::vector<ULONG> kIcon16 = IconPixels(16), kIcon32 = IconPixels(32);
const ICONIMAGEDEF kIconImages[] = {{16, 16, kIcon16.data()}, {32, 32, kIcon32.data()}};
const ICONDEF kIcon = {2, kIconImages};

const RESOURCEDEF kResources[] = {
    {RT_DIALOG, kDlgControls, &kControlsTemplate}, {RT_DIALOG, kDlgPlain, &kPlainTemplate},
    {RT_MENU, kFrameRes, &kMenu},                  {RT_ACCELTABLE, kFrameRes, &kAccelTable},
    {RT_STRING, 0, &kStringTable},                 {RT_POINTER, kFrameRes, &kIcon},
};

}  // namespace

HMODULE Module() {
  static HMODULE hmod = [] {
    HMODULE h = LxRegisterModule("PMLAYERTEST");
    LxRegisterResources(h, kResources, sizeof kResources / sizeof kResources[0]);
    return h;
  }();
  return hmod;
}

HAB Anchor() {
  static HAB hab = WinInitialize(0);
  Module();
  return hab;
}

std::vector<Msg>& Log() {
  static std::vector<Msg> log;
  return log;
}

std::vector<Msg> LogOf(ULONG msg) {
  std::vector<Msg> out;
  for (const Msg& m : Log())
    if (m.msg == msg) out.push_back(m);
  return out;
}

// CTest names the build's screenshot folder; a test run by hand keeps its pictures out of the
// folder it was started in.
std::string ScreenshotPath(const std::string& name) {
  const char* dir = getenv("TARNVEL_SCREENSHOTS");
  std::filesystem::path base = dir && *dir ? std::filesystem::path(dir)
                                           : std::filesystem::temp_directory_path() / "tarnvel-screenshots";
  std::error_code ignored;
  std::filesystem::create_directories(base, ignored);
  return (base / (name + ".png")).string();
}

}  // namespace pmtest
