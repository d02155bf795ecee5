/* Ids of the drawing program. */
#define ID_DRAW 1
#define ID_STATUS 10
#define STR_TITLE 1
#define STR_STATUS 2
