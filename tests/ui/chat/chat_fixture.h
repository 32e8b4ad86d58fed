#pragma once

// Moved to tests/support; this name stays for tests that still include it.
#include "chat_page_fixture.h"
