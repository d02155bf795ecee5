#include "dostest.h"
#include <gtest/gtest.h>
