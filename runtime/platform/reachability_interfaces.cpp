// Reachability on a desktop or a phone's own system: read from the network
// interfaces.
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

#include "runtime/platform/Reachability.h"

namespace rt {

namespace {

// A link-local address (169.254/16, fe80::/10) talks to the local segment
// only: it comes up with no router and no internet behind it.
bool isRoutable(const sockaddr* addr) {
  if (addr->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
    uint32_t host = ntohl(in->sin_addr.s_addr);
    return (host >> 16) != 0xA9FE && host != 0;
  }
  if (addr->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(addr);
    const uint8_t* b = in6->sin6_addr.s6_addr;
    bool linkLocal = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;
    return !linkLocal && !IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr);
  }
  return false;
}

}  // namespace

bool Reachability::probeInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr) continue;
    unsigned flags = i->ifa_flags;
    if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
    found = isRoutable(i->ifa_addr);
  }
  freeifaddrs(list);
  return found;
}

}  // namespace rt
