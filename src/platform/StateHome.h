#pragma once

#include <string>

// The XDG state home of the user the program runs as ($XDG_STATE_HOME when absolute, otherwise
// ~/.local/state); empty when there is none. The program keeps what it must be able to prove its own
// (the record of pending rewrites, the marks of its backups) in kStateFolderName below it.
std::string StateHome();

inline constexpr char kStateFolderName[] = "sorvane";
