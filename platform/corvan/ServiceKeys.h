// The keys of the shared services a client trusts: its settings file
// "ServiceKeys.ini" beside the protocol core, one section a service,
// named by its address and port as the server settings give them:
//
//   [127.0.0.1:4001]
//   key=sha256:<64 hex digits, as the service prints at its start>
//
// Lines starting with ';' or '#' are comments. Portable.
#pragma once

#include <cstdint>
#include <string>

namespace corvan {

// The key pinned for host:port in the settings text; empty when none (or
// when what is given is no key pin).
std::string PinnedServiceKey(const std::string& settings, const std::string& host, uint16_t port);

}  // namespace corvan
