#define ID_FONTS 1
#define STR_TITLE 1
