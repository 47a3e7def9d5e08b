// Debug lines about peers that break the protocol or hoard the team's
// resources. A peer that misbehaves in a loop (a fuzzer, a runaway
// program) must not flood standard error: a burst of lines passes, then
// one a second, and the next line that passes says how many were left out.
#ifndef APP_IPC_PEER_TROUBLE_H
#define APP_IPC_PEER_TROUBLE_H

namespace be::ipc {

void report_peer_trouble(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace be::ipc

#endif
