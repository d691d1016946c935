#include "ConnectionState.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <ifaddrs.h>
#include <net/if.h>

namespace {

// The interfaces that are up and running, are not the loopback, and have an address.
bool ReadUsableInterfaces(std::set<std::string>& names) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if (!entry->ifa_name || !entry->ifa_addr || (flags & IFF_LOOPBACK) || !(flags & IFF_UP) ||
            !(flags & IFF_RUNNING))
            continue;
        const int family = entry->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6)
            names.insert(entry->ifa_name);
    }
    ::freeifaddrs(list);
    return true;
}

// The IPv4 table: "Iface Destination Gateway Flags ...", a default route has the destination 00000000.
// Gives whether the table could be read; found tells whether a usable interface carries a default route.
bool ReadIpv4DefaultRoute(const std::set<std::string>& usable, bool& found) {
    std::ifstream table("/proc/net/route");
    if (!table)
        return false;
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        unsigned flags = 0;
        fields >> name >> destination >> gateway >> std::hex >> flags;
        if (destination == "00000000" && (flags & 1u) && usable.count(name))
            found = true;
    }
    return true;
}

// The IPv6 table: destination, prefix length, source, source prefix, next hop, metric, use, refcount,
// flags, interface; a default route has the prefix length 00.
bool ReadIpv6DefaultRoute(const std::set<std::string>& usable, bool& found) {
    std::ifstream table("/proc/net/ipv6_route");
    if (!table)
        return false;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, use, refs, flags, name;
        fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> use >> refs >>
            flags >> name;
        if (destination == std::string(32, '0') && prefix == "00" && usable.count(name))
            found = true;
    }
    return true;
}

} // namespace

int InternetConnectionState() {
    std::set<std::string> usable;
    if (!ReadUsableInterfaces(usable))
        return kStateUnknown;
    if (usable.empty())
        return kNotConnected;
    bool found = false;
    const bool ipv4 = ReadIpv4DefaultRoute(usable, found);
    const bool ipv6 = ReadIpv6DefaultRoute(usable, found);
    if (!ipv4 && !ipv6)
        return kConnected; // without route tables, an interface that is up and addressed is the best sign
    return found ? kConnected : kNotConnected;
}
