/*
 * Turns a position in the command file into the place a report should name, and words the message
 * for it.
 */
#include "engine/source_map.h"

#include <algorithm>

#include "engine/messages.h"

namespace tarnwell {

SourcePlace SourceMap::placeOf(std::int32_t line, std::uint16_t column) const {
  if (lines_.empty() || line < 1) return {{}, line, column, line};
  const auto index = std::min(static_cast<std::size_t>(line), lines_.size()) - 1;
  SourcePlace place = lines_[index];
  if (place.column == 0) place.column = column;
  return place;
}

std::string illegalStatementMessage(const SourcePlace& place) {
  return std::string(message::illegalStatementAtLine)
      .append(std::to_string(place.line))
      .append(message::illegalStatementOffset)
      .append(std::to_string(place.column));
}

}  // namespace tarnwell
