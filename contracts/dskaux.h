/* The disk utility library DSKAUX, as the program calls it. */
#ifndef CONTRACTS_DSKAUX_H
#define CONTRACTS_DSKAUX_H

#include "../dskaux/dskaux.h"

#endif
