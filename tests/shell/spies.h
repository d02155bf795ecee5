// Records the calls the program makes into the key library, then forwards them to the real
// library: the set cleared by each clrKeys call, and the set as cryptDll_GrkInit receives it.
#pragma once

#include <vector>

#include "records.h"

namespace spy {

void Reset();
std::vector<const KeySet*> ClearedSets();
std::vector<KeySet> GrkInitInputs();

}  // namespace spy
