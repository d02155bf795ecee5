#include "records.h"

/* The one settings record and the three key sets; zero until start-up. */
SettingsRecord settings;
KeySet selectedKeys;
KeySet defaultKeys;
KeySet workingKeys;
