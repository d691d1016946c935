#pragma once

// Whether windows could be shown: an X11 display (DISPLAY) or a Wayland compositor (WAYLAND_DISPLAY,
// WAYLAND_SOCKET) that accepts a connection. Only the connection is tried; nothing is said to the server.
bool DisplayServerReachable();
