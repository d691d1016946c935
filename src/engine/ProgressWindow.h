#pragma once

#include <string>

// A window that says what a long operation is doing and offers a stop button. The operation tests
// Cancelled at its own checkpoints; the window never stops anything by itself.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    // Shows one line of text (at most 255 bytes, code page) and lets pending window messages through.
    virtual void SetMessage(const std::string& text) = 0;
    // Closes the window; every owner calls it on all its paths, stopped ones included.
    virtual void Finish() = 0;
    virtual bool Cancelled() const = 0;
};

// Bit values of the progress window's options.
namespace ProgressOption {
constexpr int KeepMainEnabled = 1;
constexpr int TextInsteadOfGauge = 4;
} // namespace ProgressOption
