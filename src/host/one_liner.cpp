#include "host/one_liner.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/host_run.h"

namespace tarnwell {

namespace {

// The hooks that take code from the command line, in the order of a pass.
constexpr struct {
  OneLinerOption option;  // the option that gives the code
  Hook hook;              // the routine it is the body of
  std::string_view name;  // the option as reports name it
} framedHooks[] = {
    {OneLinerOption::Begin, Hook::BeforeFilePass, "--begin"},
    {OneLinerOption::Execute, Hook::ProcessFile, "-e"},
    {OneLinerOption::End, Hook::AfterFilePass, "--end"},
};

// Lines longer than this are cut by the loader, as in every command file.
constexpr std::size_t longestLine = 255;

// The lines of some code: split at its line feeds, a line feed at its very end ending
// the last line rather than starting another. Empty code is one empty line.
void addCodeLines(std::string_view code, std::vector<std::string_view>& lines) {
  if (code.ends_with('\n')) code.remove_suffix(1);
  for (std::size_t start = 0;;) {
    const std::size_t end = code.find('\n', start);
    lines.push_back(code.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

// Writes the command file line by line, with the place of each line.
class FramedText {
 public:
  FramedText() : text_{"-e", std::string(), {}} {}

  // PROCEDURE hook, the code's lines, ENDPROC. A report on the header points at the
  // start of the code, one on the end word (an IF left open, say) behind its end.
  void addRoutine(Hook hook, std::string_view name, const std::vector<std::string_view>& lines) {
    const std::int32_t first = lineCount_ + 2;
    add("PROCEDURE " + std::string(hookName(hook)), {std::string(name), 1, 1, first});
    for (std::size_t index = 0; index < lines.size(); ++index) {
      add(lines[index], {std::string(name), static_cast<std::int32_t>(index + 1), 0, lineCount_ + 1});
    }
    const auto lastEnd = static_cast<std::uint16_t>(std::min(lines.back().size(), longestLine) + 1);
    add("ENDPROC", {std::string(name), static_cast<std::int32_t>(lines.size()), lastEnd, lineCount_});
  }
  CommandText take() { return std::move(text_); }

 private:
  void add(std::string_view line, SourcePlace place) {
    text_.contents->append(line).append("\n");
    ++lineCount_;
    text_.places.addLine(std::move(place));
  }

  CommandText text_;             // the command file so far
  std::int32_t lineCount_ = 0;   // its lines so far
};

}  // namespace

std::string_view oneLinerName(OneLinerOption option) {
  for (const auto& framed : framedHooks) {
    if (framed.option == option) return framed.name;
  }
  return {};
}

CommandText oneLinerCommandText(std::span<const OneLinerCode> pieces) {
  FramedText text;
  for (const auto& framed : framedHooks) {
    std::vector<std::string_view> lines;
    for (const OneLinerCode& piece : pieces) {
      if (piece.option == framed.option) addCodeLines(piece.code, lines);
    }
    // Every run needs processFile; without -e it does nothing.
    if (lines.empty() && framed.hook == Hook::ProcessFile) lines.emplace_back();
    if (!lines.empty()) text.addRoutine(framed.hook, framed.name, lines);
  }
  return text.take();
}

}  // namespace tarnwell
