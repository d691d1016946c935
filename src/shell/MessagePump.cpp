/*
 * Handles pending Qt events, with one timer shared by both functions so that an immediate pass
 * also delays the next throttled one.
 */
#include "MessagePump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

constexpr qint64 kPumpIntervalMs = 5;
constexpr qint64 kUnattendedPumpIntervalMs = 20;

QElapsedTimer& SinceLastPump() {
    static QElapsedTimer timer;
    return timer;
}

} // namespace

void PumpPendingMessages(bool unattended) {
    const qint64 interval = unattended ? kUnattendedPumpIntervalMs : kPumpIntervalMs;
    if (SinceLastPump().isValid() && SinceLastPump().elapsed() < interval)
        return;
    PumpPendingMessagesNow();
}

void PumpPendingMessagesNow() {
    QCoreApplication::processEvents();
    // Restarted after the pass, so time spent in event handlers does not count.
    SinceLastPump().start();
}
