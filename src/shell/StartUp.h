#pragma once

// The program from its start to its end: the connection probe ("/CheckInternet" as the only argument,
// before any window exists), the long-lived windows in their order, the unattended placement, the
// message loop. Gives the process's exit code.
int RunSorvane(int argc, char** argv);
