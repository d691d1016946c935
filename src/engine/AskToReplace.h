#pragma once

#include "RunServices.h"
#include "RunState.h"

#include <cstddef>
#include <string>

// Asks whether one occurrence is to be replaced, the context shown with the occurrence from `offset`
// for `length` bytes. "Yes to all" stops the asking for the rest of the run, "cancel" stops the run.
// True when the answer lets the occurrence be replaced.
bool AskToReplace(RunServices& services, RunState& state, const std::string& context, std::size_t offset,
                  std::size_t length, const std::string& replacement, const std::string& fileName);
