#pragma once

namespace tamiro::devserver {

class Service;

// Fills an empty database with the demo tenants (see devserver/README.md for the users).
void seedDemo(Service &service);

} // namespace tamiro::devserver
