/* The program's global state that the job dialogs read, as start-up leaves it. */
#include "shell/shell.h"

HAB hab;
HMQ hmq;
CHAR keyLibraryName[50] = "Tarnvel.dll";
