/* Standard file dialog. */
#ifndef PMSTDDLG_H
#define PMSTDDLG_H

#include "bsedos.h"
#include "os2def.h"

#define FDS_CENTER 0x00000001UL
#define FDS_CUSTOM 0x00000002UL
#define FDS_FILTERUNION 0x00000004UL
#define FDS_HELPBUTTON 0x00000008UL
#define FDS_APPLYBUTTON 0x00000010UL
#define FDS_PRELOAD_VOLINFO 0x00000020UL
#define FDS_MODELESS 0x00000040UL
#define FDS_INCLUDE_EAS 0x00000080UL
#define FDS_OPEN_DIALOG 0x00000100UL
#define FDS_SAVEAS_DIALOG 0x00000200UL
#define FDS_MULTIPLESEL 0x00000400UL
#define FDS_ENABLEFILELB 0x00000800UL

#define FDS_SUCCESSFUL 0
#define FDS_ERR_DEALLOCATE_MEMORY 1

typedef struct _FILEDLG {
  ULONG cbSize;
  ULONG fl;
  ULONG ulUser;
  LONG lReturn;
  LONG lSRC;
  PSZ pszTitle;
  PSZ pszOKButton;
  PFNWP pfnDlgProc;
  PSZ pszIType;
  PAPSZ papszITypeList;
  PSZ pszIDrive;
  PAPSZ papszIDriveList;
  HMODULE hMod;
  CHAR szFullFile[CCHMAXPATH]; /* in: initial name or pattern; out: the chosen file, drive-letter form */
  PAPSZ papszFQFilename;
  ULONG ulFQFCount;
  USHORT usDlgId;
  SHORT x;
  SHORT y;
  SHORT sEAType;
} FILEDLG, *PFILEDLG;

OS2_BEGIN_DECLS

/* Returns the dialog's window handle (non-zero) when it ran; lReturn holds DID_OK or DID_CANCEL. */
HWND APIENTRY WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);

OS2_END_DECLS

#endif
