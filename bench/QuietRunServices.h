#pragma once

#include "engine/ModalAnswer.h"
#include "support/ScriptedRunServices.h"

#include <cstdio>

// The services of a run that asks nothing and never waits: the tests' scripted services with standing
// answers (every question yes, every review goes on), no record kept, and a message on standard error.
class QuietRunServices : public ScriptedRunServices {
public:
    explicit QuietRunServices(bool unattended) {
        Unattended = unattended;
        ConfirmWhenNoneScripted = AnswerYes;
        ContinueWhenNoneScripted = AnswerYes;
        KeepCalls = false;
        OnCall = [](const ServiceCall& call) {
            if (call.Name == "ShowInfo")
                std::fprintf(stderr, "%s\n", call.Arguments[0].c_str());
        };
    }
};
