#include "host/terminal_front_end.h"

#include <unistd.h>

#include <string>

#include "host/terminal_output.h"

namespace tarnwell {

void TerminalFrontEnd::showHostErrorBox(std::string_view message) {
  console_.flush();
  meter_.hide();
  writeAll(STDERR_FILENO, "Tarnwell Error: " + std::string(message) + '\n');
}

void TerminalFrontEnd::showProgress(int percent) {
  if (!meter_.wantsToShow(percent)) return;
  console_.flush();
  meter_.show(percent);
}

}  // namespace tarnwell
