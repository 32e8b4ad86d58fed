#pragma once

// Moved to tests/support; this name stays for tests that still include it.
#include "chat_devserver_fixture.h"
