#pragma once

#include "support/ScriptedRunServices.h"

#include <string>

// Run services for a run nobody watches, as the program gives them with "-r -s" but without waiting for
// anyone: the scripted services with standing answers (questions get one fixed answer, a confirmation is
// cancelled), and every message and question written to standard error, so that a test can read what the
// user would have seen. Nothing ever blocks.
class UnattendedServices : public ScriptedRunServices {
public:
    // The answer every four-answer question gets: cancel all unless told otherwise.
    explicit UnattendedServices(int continueAnswer);
};

// How the services mark what they write, one record per line of standard error.
inline constexpr char kInfoMark[] = "INFO: ";
inline constexpr char kQuestionMark[] = "ASK: ";
inline constexpr char kConfirmationMark[] = "CONFIRM: ";
