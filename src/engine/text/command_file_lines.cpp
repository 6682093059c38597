#include "engine/text/command_file_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "engine/messages.h"
#include "engine/text/reserved_words.h"
#include "engine/text/words.h"

namespace tarnwell {

namespace {

constexpr std::size_t longestLine = 255;
constexpr char endOfFileMark = 26;
constexpr CharacterSet blankSet("\t ");
constexpr CharacterSet headerNameDelimiters("\t (:;");

}  // namespace

// Read with open(2) and read(2), not a file stream: a stream sets up the C++ library's
// locale on its first use, work that a run that needs no stream would do at start-up.
bool readCommandFile(const std::string& path, std::string& contents) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  bool readable = ::fstat(descriptor, &status) == 0 && !S_ISDIR(status.st_mode);
  contents.clear();
  std::array<char, 8192> block;
  for (ssize_t count = 1; readable && count != 0;) {
    count = ::read(descriptor, block.data(), block.size());
    if (count > 0) contents.append(block.data(), static_cast<std::size_t>(count));
    if (count < 0 && errno != EINTR) readable = false;
  }
  ::close(descriptor);
  return readable;
}

std::string unreadableFileMessage(std::string_view path) { return std::string(message::errorReadingFile).append(path); }

bool takeLine(std::string_view contents, std::size_t& offset, std::string_view& line) {
  if (offset >= contents.size() || contents[offset] == endOfFileMark) return false;
  std::size_t end = contents.find_first_of(std::string_view("\n\x1a", 2), offset);
  if (end == std::string_view::npos) end = contents.size();
  line = contents.substr(offset, end - offset);
  offset = (end < contents.size() && contents[end] == '\n') ? end + 1 : end;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > longestLine) line = line.substr(0, longestLine);
  return true;
}

// PROCEDURE, ROUTINE and FUNCTION open a routine, ENDPROC, ENDFUNC and ENDROUTINE end
// one, as the reserved words give them.
LineStart readLineStart(std::string_view line) {
  LineStart start;
  start.firstWord = upperCase(readWord(line, start.wordEnd, blankSet));
  const TokenCode code = reservedWordCode(start.firstWord);
  if (code == TokenCode::RoutineEnd) {
    start.kind = LineStart::Kind::RoutineEnd;
  } else if (code == TokenCode::ProcedureWord || code == TokenCode::Function) {
    start.kind = LineStart::Kind::RoutineHeader;
    start.nameEnd = start.wordEnd;
    start.routineName = upperCase(readWord(line, start.nameEnd, headerNameDelimiters));
  }
  return start;
}

}  // namespace tarnwell
