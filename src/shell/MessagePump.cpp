#include "MessagePump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

constexpr qint64 kPumpIntervalMs = 5;

QElapsedTimer& SinceLastPump() {
    static QElapsedTimer timer;
    return timer;
}

} // namespace

void PumpPendingMessages() {
    if (SinceLastPump().isValid() && SinceLastPump().elapsed() < kPumpIntervalMs)
        return;
    PumpPendingMessagesNow();
}

void PumpPendingMessagesNow() {
    QCoreApplication::processEvents();
    SinceLastPump().start();
}
