/* Ids of the main window's resources: frame, menu and accelerator table 1, the
 * menu commands and the string table. */
#ifndef MAIN_RES_H
#define MAIN_RES_H

/* The frame window and its menu, accelerator table and icon. */
#define ID_MAINFRAME 1

/* Menu 1: the submenus and their commands. */
#define MENU_FILE 10
#define CMD_ENCRYPT 11
#define CMD_DECRYPT 12
#define CMD_EXIT 49
#define MENU_UTILITIES 50
#define CMD_GENKEYS 51
#define CMD_SETTINGS 52
#define MENU_HELP 110
#define CMD_HELPINDEX 111
#define CMD_GENERALHELP 112
#define CMD_USINGHELP 113
#define CMD_KEYSHELP 114
#define CMD_PRODUCTINFO 115

/* The string table. The reserved entries hold empty strings. */
#define STR_RESERVED0 0
#define STR_RESERVED1 1
#define STR_VERSION 2
#define STR_CREDIT1 3 /* drawn joined with STR_CREDIT2 as one credit line */
#define STR_CREDIT2 4
#define STR_ENCRYPT_FILEDLG_TITLE 5
#define STR_ENCRYPT_FILEDLG_NAME 6
#define STR_DECRYPT_FILEDLG_TITLE 7
#define STR_DECRYPT_FILEDLG_NAME 8
#define STR_RESERVED9 9
#define STR_TITLE 10
#define STR_HELP_LIBRARY 11
#define STR_HELP_TITLE 12
#define STR_RESERVED13 13
#define STR_PROFILE 14
#define STR_KEYLIBRARY 15

#endif
