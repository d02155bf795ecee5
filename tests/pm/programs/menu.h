/* Ids of the menu program. */
#define ID_MENUWIN 1
#define IDM_FILE 10
#define IDM_NEW 11
#define IDM_OPEN 12
#define IDM_EXIT 13
#define IDM_RECENT 14
#define IDM_RECENTFIRST 100
#define IDM_VIEW 20
#define IDM_WRAP 21
#define IDM_ZOOM 22
#define IDM_ZOOMIN 23
#define IDM_ZOOMOUT 24
#define STR_TITLE 1
