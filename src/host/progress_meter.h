#pragma once

// The progress meter of the command-line program: one line on standard error, drawn
// only when standard error is a terminal.

#include <atomic>
#include <chrono>

namespace tarnwell {

class ProgressMeter {
 public:
  // A meter on `descriptor`; it draws nothing unless that is a terminal.
  explicit ProgressMeter(int descriptor);

  // True when drawing `percent` now would change what the terminal shows; redraws are
  // kept to a few a second, however many files the pass has.
  bool wantsToShow(int percent) const;
  // Draws the line for `percent`.
  void show(int percent);
  // Erases the line, if it is drawn, so that other output starts on a clean line.
  void hide();
  // Whether the line is on the terminal now; safe to ask from a signal handler.
  bool visible() const { return visible_.load(); }

 private:
  int descriptor_;                 // where the line is drawn
  bool enabled_;                   // the descriptor is a terminal
  int lastPercent_ = -1;           // the percentage drawn last
  std::chrono::steady_clock::time_point lastDrawn_{};  // when it was drawn
  std::atomic<bool> visible_{false};  // the line is on the terminal
};

}  // namespace tarnwell
