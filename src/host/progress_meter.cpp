/*
 * Draws a percentage bar that overwrites itself on one terminal line, and writes nothing when the
 * descriptor is no terminal. wantsToShow tells whether a redraw is due; show draws without asking
 * it.
 */
#include "host/progress_meter.h"

#include <unistd.h>

#include <string>

#include "host/terminal_output.h"

namespace tarnwell {

namespace {

constexpr auto redrawInterval = std::chrono::milliseconds(100);
constexpr int barWidth = 40;
constexpr std::string_view eraseLine = "\r\033[K";

}  // namespace

ProgressMeter::ProgressMeter(int descriptor)
    : descriptor_(descriptor), enabled_(isatty(descriptor) == 1) {}

bool ProgressMeter::wantsToShow(int percent) const {
  // An unchanged percentage is skipped only while the bar is visible, so it can return after hide.
  if (!enabled_ || (visible() && percent == lastPercent_)) return false;
  return std::chrono::steady_clock::now() - lastDrawn_ >= redrawInterval;
}

void ProgressMeter::show(int percent) {
  if (!enabled_) return;
  // Rounds down: 37 percent fills 14 of 40 cells. Above 100, the count of dots would turn
  // negative.
  const int filled = percent * barWidth / 100;
  std::string line(eraseLine);
  line += '[';
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(barWidth - filled), '.');
  line += "] " + std::to_string(percent) + '%';
  writeAll(descriptor_, line);
  visible_ = true;
  lastPercent_ = percent;
  lastDrawn_ = std::chrono::steady_clock::now();
}

void ProgressMeter::hide() {
  if (!visible_.exchange(false)) return;
  writeAll(descriptor_, eraseLine);
}

}  // namespace tarnwell
