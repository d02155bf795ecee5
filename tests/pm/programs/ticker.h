/* Ids of the ticker program. */
#define ID_TICKER 1
#define ID_TIMER 1
#define STR_TITLE 1
