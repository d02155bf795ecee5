/* Ids of the mouse tracking program. */
#define ID_MOUSEWIN 1
#define STR_TITLE 1
