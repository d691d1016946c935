#pragma once

// Whether the machine reaches a network beyond itself, from its interfaces and routes.
constexpr int kStateUnknown = 0; // the interfaces cannot be read
constexpr int kNotConnected = 1; // no interface that is up leads anywhere
constexpr int kConnected = 2;    // an interface that is up carries a default route

int InternetConnectionState();
