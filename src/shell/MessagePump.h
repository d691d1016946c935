#pragma once

// Lets pending window messages through, at most once every few milliseconds: the long work calls it
// at every step (every 1024 bytes of a scan), and a pass of the event loop costs far more than a step.
// An unattended run, whose window nobody works in, lets them through less often.
void PumpPendingMessages(bool unattended = false);

// Lets pending window messages through now, whenever it was done last.
void PumpPendingMessagesNow();
