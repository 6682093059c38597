#pragma once

// The framing of the Language Server Protocol on a byte stream: each message is a JSON
// text behind a header of "Name: value" lines, of which Content-Length gives the
// length of the text in bytes, and an empty line. Also the parts of a message that every
// answer needs, and how a place in a command file is told as an editor's position.

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarnwell {

// The error codes of answers, as the protocol numbers them.
enum class ProtocolError {
  ParseError = -32700,      // the text of a message is no JSON
  InvalidRequest = -32600,  // the JSON is no request or notification
  MethodNotFound = -32601,  // the server does not know the method
  InvalidParams = -32602,   // the parameters lack what the method needs
};

// What reading a message gave.
struct ReadMessage {
  enum class Kind { Message, EndOfInput, BadHeader };
  Kind kind = Kind::EndOfInput;  // EndOfInput also when the input ends inside a message
  std::string body;              // Message: the text behind the header
};

// Reads the next message from `input`. A header without a Content-Length that can be
// read as a length gives BadHeader: nothing after it can be found again.
ReadMessage readMessage(std::istream& input);

// Writes `message` with its header and flushes `output`.
void writeMessage(std::ostream& output, const nlohmann::json& message);

// The answer to the request `id`, with its result or with an error.
nlohmann::json resultMessage(const nlohmann::json& id, nlohmann::json result);
nlohmann::json errorMessage(const nlohmann::json& id, ProtocolError code, std::string_view text);

// A notification from the server.
nlohmann::json notificationMessage(std::string_view method, nlohmann::json parameters);

// Positions. The protocol counts lines and characters from 0, the characters in UTF-16
// code units; the command language counts lines and columns from 1, a column a byte. A
// byte below 0x80 is one unit; a character of UTF-8 counts as its units, so that an
// editor showing non-ASCII text in a remark or string still finds the place; a byte that
// begins no valid character (a file in an old code page) counts as one unit.

// The protocol's character of the 1-based byte column `column` on `line`.
std::int64_t characterOfColumn(std::string_view line, std::uint32_t column);
// The 1-based byte column of the protocol's character `character` on `line`.
std::uint32_t columnOfCharacter(std::string_view line, std::int64_t character);

// {"line": L, "character": C} for the 1-based line and byte column on `text`.
nlohmann::json positionAt(std::string_view text, std::int32_t line, std::uint32_t column);
// A range from `startColumn` up to `endColumn` (both 1-based byte columns) on `line`.
nlohmann::json rangeOn(std::string_view text, std::int32_t line, std::uint32_t startColumn, std::uint32_t endColumn);

// The line `line` (1-based) of `text`, without its line end; empty past the last.
std::string_view lineOf(std::string_view text, std::int32_t line);

}  // namespace tarnwell
