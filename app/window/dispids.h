#pragma once

// Kept only while the receive path still names the dispatch ids by their old place; its
// rewrite includes host/dispids.h and this header goes with it.
#include "host/dispids.h"
