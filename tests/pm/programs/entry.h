/* Ids of the entry dialog program. */
#define IDD_ENTRY 100
#define IDE_NAME 101
#define IDE_CITY 102
#define IDL_COLOUR 103
#define IDT_NAME 104
#define IDT_CITY 105
#define IDT_COLOUR 106
