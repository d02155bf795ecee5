#define ID_SCROLL 1
#define STR_TITLE 1
