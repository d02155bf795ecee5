/* Ids of help table 1000 and its subtables, and the help panels the code names. */
#ifndef HELP_RES_H
#define HELP_RES_H

#define HELP_TABLE 1000

/* One subtable per window of the help table. */
#define HELP_SUBTABLE_MAIN 2000
#define HELP_SUBTABLE_ENCRYPT 3000
#define HELP_SUBTABLE_DECRYPT 4000
#define HELP_SUBTABLE_GENKEYS 5000
#define HELP_SUBTABLE_SETTINGS 6000
#define HELP_SUBTABLE_PRODUCTINFO 9000

/* The keys help panel, the answer to HM_QUERY_KEYS_HELP. */
#define PANEL_KEYSHELP 2340

#endif
