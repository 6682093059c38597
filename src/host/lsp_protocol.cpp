/*
 * Turns a byte stream into messages and back, and byte columns into UTF-16 characters and back.
 * readMessage hands out the unparsed body and leaves the stream right behind it, so that the next
 * call starts at the next header; writeMessage takes the objects that the message builders make.
 * The position functions share characterAt, so both directions step over a line in the same
 * characters. Nothing is kept between calls.
 */
#include "host/lsp_protocol.h"

#include <charconv>
#include <limits>
#include <utility>

namespace tarnwell {

namespace {

// No message of an editor comes near this; a larger length is taken for a broken header.
constexpr std::size_t largestMessage = std::size_t{1} << 30;

// Must stay in lower case, since isLengthLine lowers only the letters of the line it compares.
constexpr std::string_view lengthField = "content-length:";

// Whether `line` is a Content-Length line (its name in any case).
bool isLengthLine(std::string_view line) {
  if (line.size() < lengthField.size()) return false;
  for (std::size_t index = 0; index < lengthField.size(); ++index) {
    const char letter = line[index];
    const char lower = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    if (lower != lengthField[index]) return false;
  }
  return true;
}

// The length a Content-Length line gives, if it can be read as one.
std::optional<std::size_t> contentLength(std::string_view line) {
  std::string_view value = line.substr(lengthField.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  // from_chars takes neither blanks nor a plus sign and stops at the first character that is no
  // digit: "12x" reads as 12 without an error, so the end is tested too.
  if (error != std::errc{} || end != value.data() + value.size() || length > largestMessage) return std::nullopt;
  return length;
}

// The units of UTF-16 that the character of UTF-8 beginning at `index` takes, with the
// bytes it takes; an invalid sequence is one byte of one unit.
std::pair<std::size_t, std::int64_t> characterAt(std::string_view line, std::size_t index) {
  const auto first = static_cast<unsigned char>(line[index]);
  std::size_t bytes = first < 0x80 ? 1 : first >= 0xF0 && first < 0xF8 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
  // A sequence cut off by the end of the line counts as a single byte. index must lie inside the
  // line, or the subtraction would wrap.
  if (bytes == 0 || bytes > line.size() - index) return {1, 1};
  for (std::size_t next = 1; next < bytes; ++next) {
    if ((static_cast<unsigned char>(line[index + next]) & 0xC0) != 0x80) return {1, 1};
  }
  // A character of four bytes lies beyond U+FFFF and takes a surrogate pair, hence two units; "é"
  // is two bytes but one unit.
  return {bytes, bytes == 4 ? 2 : 1};
}

}  // namespace

ReadMessage readMessage(std::istream& input) {
  std::optional<std::size_t> length;
  bool anyLine = false;
  for (std::string line; std::getline(input, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() && !anyLine) continue;  // blank lines between messages
    if (line.empty()) {
      if (!length) return {ReadMessage::Kind::BadHeader, {}};
      std::string body(*length, '\0');
      // A short read means that the input ended inside the body; the default result says
      // EndOfInput.
      if (!input.read(body.data(), static_cast<std::streamsize>(*length))) return {};
      return {ReadMessage::Kind::Message, std::move(body)};
    }
    anyLine = true;
    if (!isLengthLine(line)) continue;  // Content-Type and whatever else comes
    // Of several Content-Length lines the last one counts.
    length = contentLength(line);
    if (!length) return {ReadMessage::Kind::BadHeader, {}};
  }
  return {};
}

void writeMessage(std::ostream& output, const nlohmann::json& message) {
  // Bytes that are not valid UTF-8 are replaced, since dump would otherwise throw on text taken
  // from a file in an old code page.
  const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  output << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  output.flush();
}

nlohmann::json resultMessage(const nlohmann::json& id, nlohmann::json result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

nlohmann::json errorMessage(const nlohmann::json& id, ProtocolError code, std::string_view text) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", static_cast<int>(code)}, {"message", text}}}};
}

nlohmann::json notificationMessage(std::string_view method, nlohmann::json parameters) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(parameters)}};
}

// Column 3 of "é=1" has two bytes before it, which are one character of one unit, so the result is
// 1. A column inside a character gives the place behind that character.
std::int64_t characterOfColumn(std::string_view line, std::uint32_t column) {
  std::int64_t character = 0;
  std::size_t index = 0;
  const std::size_t end = column > 0 ? column - 1 : 0;
  while (index < end && index < line.size()) {
    const auto [bytes, units] = characterAt(line, index);
    index += bytes;
    character += units;
  }
  // Past the end of the line (the place behind its last token) each column is one.
  return character + static_cast<std::int64_t>(end > index ? end - index : 0);
}

// Character 1 of "é=1" gives column 3. A character past the end gives the column behind the last
// byte, and a negative one gives column 1.
std::uint32_t columnOfCharacter(std::string_view line, std::int64_t character) {
  std::size_t index = 0;
  while (character > 0 && index < line.size()) {
    const auto [bytes, units] = characterAt(line, index);
    index += bytes;
    character -= units;
  }
  return static_cast<std::uint32_t>(std::min<std::size_t>(index, std::numeric_limits<std::uint16_t>::max())) + 1;
}

std::string_view lineOf(std::string_view text, std::int32_t line) {
  std::size_t start = 0;
  // A line below 2 skips the loop and gives the first line.
  for (std::int32_t index = 1; index < line; ++index) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
  std::string_view found = text.substr(std::min(start, text.size()));
  found = found.substr(0, found.find('\n'));
  if (!found.empty() && found.back() == '\r') found.remove_suffix(1);
  return found;
}

nlohmann::json positionAt(std::string_view text, std::int32_t line, std::uint32_t column) {
  const std::int32_t index = line > 0 ? line - 1 : 0;
  return {{"line", index}, {"character", line > 0 ? characterOfColumn(lineOf(text, line), column) : 0}};
}

nlohmann::json rangeOn(std::string_view text, std::int32_t line, std::uint32_t startColumn, std::uint32_t endColumn) {
  return {{"start", positionAt(text, line, startColumn)}, {"end", positionAt(text, line, endColumn)}};
}

}  // namespace tarnwell
