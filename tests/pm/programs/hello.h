#define ID_HELLO 1
#define STR_TITLE 1
#define STR_GREETING 2
