/* Ids of the probe program. */
#define ID_PROBE 1
#define ID_CHILDA 1
#define ID_CHILDB 2
#define ID_CHILDC 3
#define ID_CHILDD 4
#define ID_ENTRY 10
#define STR_TITLE 1
