// Every resource of the program's own module.
#pragma once

#include <os2.h>

#include "crypt_abt.h"
#include "crypt_dec.h"
#include "crypt_enc.h"
#include "crypt_settings.h"
#include "help_res.h"
#include "main_res.h"

// The type is part of the key: ID_MAINFRAME names a menu, an accelerator table and a pointer here.
struct ProgramResource {
  ULONG type, id;
};

// The dump follows this order, so moving or adding an entry changes the text and
// program_tables.txt must be written again to match.
inline constexpr ProgramResource kProgramResources[] = {
    {RT_MENU, ID_MAINFRAME},
    {RT_ACCELTABLE, ID_MAINFRAME},
    {RT_STRING, 0},
    {RT_POINTER, ID_MAINFRAME},
    {RT_DIALOG, ENC_DIALOG},
    {RT_DIALOG, DEC_DIALOG},
    {RT_DIALOG, DLG_SETTINGS},
    {RT_DIALOG, DLG_PRODUCTINFO},
    {RT_HELPTABLE, HELP_TABLE},
    {RT_HELPSUBTABLE, HELP_SUBTABLE_MAIN},
    {RT_HELPSUBTABLE, HELP_SUBTABLE_ENCRYPT},
    {RT_HELPSUBTABLE, HELP_SUBTABLE_DECRYPT},
    {RT_HELPSUBTABLE, HELP_SUBTABLE_GENKEYS},
    {RT_HELPSUBTABLE, HELP_SUBTABLE_SETTINGS},
    {RT_HELPSUBTABLE, HELP_SUBTABLE_PRODUCTINFO},
};
