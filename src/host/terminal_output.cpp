/*
 * Loops over the system's write until the whole text is out, since one call may take only part.
 */
#include "host/terminal_output.h"

#include <unistd.h>

#include <cerrno>

namespace tarnwell {

bool writeAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // A return of zero sets no errno, so a stale value would mislead the caller.
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace tarnwell
