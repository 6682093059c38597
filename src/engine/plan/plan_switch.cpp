// The plan of a whole SWITCH (a SwitchBlock): its selector, its arms in order with their
// labels and statements, and where the SWITCH ends. It is made when the statement reads
// straight: a selector and labels that call no routine of the command file and that the
// readers of the selector's kind read without a report, arms each closed by its ENDCASE,
// no arm behind an ELSE arm, and the ENDSWITCH behind the last arm. An arm is made of
// steps as a loop body is (plan_blocks.cpp), or is read when it is taken, when one of its
// statements has no plan. Its run does what runSwitch does: the selector is computed,
// then the labels in turn until one equals it (a literal at once, any other computed as
// its reader computes it, so that the labels behind the arm taken are never computed), an
// ELSE arm is taken where it is reached, the arm's steps run, and the lexer is left behind
// the ENDSWITCH, where the skip over the remaining arms leaves it. A step that calls a
// routine whose body runs to the end of the file leaves the plan, and so does an arm that
// is read: the arm's statement list and the rest of the SWITCH are then read, from where
// the lexer is.

#include <algorithm>
#include <cstring>

#include "engine/plan/expression_maker.h"
#include "engine/plan/plan_run.h"
#include "engine/text/token_skip.h"

namespace tarnwell {

namespace {

// The hash of a string label or selector: its length and its first and last bytes, which
// tell apart the labels of the common SWITCH (single characters, words of a few letters)
// without reading a long selector whole.
std::size_t labelHash(std::string_view text) {
  std::uint32_t hash = static_cast<std::uint32_t>(text.size()) * 0x9E3779B1u;
  if (!text.empty()) {
    hash ^= static_cast<std::uint8_t>(text.front()) * 0x85EBCA77u;
    hash ^= static_cast<std::uint8_t>(text.back()) * 0xC2B2AE3Du;
  }
  return hash ^ (hash >> 15);
}

// Whether two strings hold the same bytes: the lengths and the first bytes tell most
// labels apart before any call.
bool sameText(std::string_view first, std::string_view second) {
  if (first.size() != second.size()) return false;
  if (first.size() <= 1) return first.empty() || first[0] == second[0];
  return first[0] == second[0] && std::memcmp(first.data() + 1, second.data() + 1, first.size() - 1) == 0;
}

// The first of the leading arms with literal labels of a string SWITCH whose label is
// `selector`; null when none has it.
[[gnu::always_inline]] inline const SwitchArm* findLabel(const Plan& block, std::string_view selector) {
  const std::vector<std::uint16_t>& table = block.labelTable;
  if (table.empty()) return nullptr;
  const std::size_t mask = table.size() - 1;
  for (std::size_t place = labelHash(selector) & mask; table[place] != 0; place = (place + 1) & mask) {
    const SwitchArm& arm = block.arms[table[place] - 1u];
    if (sameText(arm.text, selector)) return &arm;
  }
  return nullptr;
}

// How the maker skips: a skip that reaches the end of the file ends the plan.
struct MakerSkip : PlainSkip {
  PlanReader& reader;  // where the skip reads
  ReadToken last;      // the token read last

  const Token* next() { return (last = reader.read()).token; }
  TokenCode code() const { return last.code; }
  [[noreturn]] static void endOfFile(int) { throw CannotPlan{}; }
  void passSwitch(const Token&) { skipOver(*this, {}, {TokenCode::Switch}, {TokenCode::EndSwitch}); }
};

}  // namespace

// Reads a SWITCH into its block for PlanBook::makeSwitch. The selector's kind is told
// from its first token as the expression maker tells the kind of a comparison's first
// operand, since the readers tell both by startsNumeric, then startsString.
class SwitchMaker : ExpressionMaker {
 public:
  // `at`: where the selector is read from, behind the word SWITCH.
  SwitchMaker(PlanBook& book, Interpreter& interpreter, Plan& block, const Position& at)
      : ExpressionMaker(interpreter, block, at), book_(book), start_(at) {}

  // SWITCH selector [OF] {CASE label : steps ENDCASE} [ELSE steps ENDCASE] ENDSWITCH
  void make() {
    // The taken arm's statement list is one call deeper: where the stack budget is
    // spent, the statement lists take over, which report the overflow.
    if (interpreter_.stackExhausted()) throw CannotPlan{};
    selector();
    Position place = plan_.head->end;
    if (PlanReader(interpreter_, place).peek().code == TokenCode::Of) place = behind(place);
    for (;;) {
      const ReadToken word = PlanReader(interpreter_, place).peek();
      if (word.code == TokenCode::EndSwitch) {
        checkEnds(*word.token);
        orderLiterals();
        book_.finishBlock(interpreter_, plan_, word, place);
        return;
      }
      // Arms behind an ELSE arm are never tried; reading passes over them.
      if (!plan_.arms.empty() && plan_.arms.back().isElse) throw CannotPlan{};
      place = arm(place, word);
    }
  }

 private:
  // selector: a number where startsNumeric sees one, else a string (anything else is
  // reported by the reader)
  void selector() {
    plan_.valueKind = comparedKind();
    if (plan_.valueKind != PlanKind::Number && plan_.valueKind != PlanKind::Text) throw CannotPlan{};
    plan_.head = expression(PlanReader(interpreter_, start_).peek(), start_);
  }

  // CASE label : steps ENDCASE, or ELSE steps ENDCASE, from `at` on, `word` its first
  // word; gives the position behind its ENDCASE.
  Position arm(const Position& at, const ReadToken& word) {
    SwitchArm& arm = plan_.arms.emplace_back();
    arm.body = behind(at);
    arm.opener = word.token;
    if (word.code == TokenCode::Else) {
      arm.isElse = true;
    } else if (word.code == TokenCode::Case) {
      arm.body = label(arm, arm.body);
    } else {
      throw CannotPlan{};
    }
    const std::size_t words = plan_.words.size();
    const std::size_t checks = plan_.frameChecks.size();
    try {
      Position after;
      const ReadToken end = book_.blockSteps(interpreter_, plan_, arm.body, arm.steps, after);
      if (end.code == TokenCode::EndCase) {
        // A step that calls a routine of the command file may leave the plan: no IF
        // block may hold the SWITCH then.
        for (const Plan* step : arm.steps) plan_.hasCalls = plan_.hasCalls || step->hasCalls;
        return ends_.emplace_back(behind(after));
      }
    } catch (const CannotPlan&) {
    }
    // An arm with a statement that has no plan is read when it is taken; what it reads
    // may change what words name, so the SWITCH leaves the plan then, and no IF block
    // may hold it.
    arm.steps.clear();
    plan_.words.erase(plan_.words.begin() + static_cast<std::ptrdiff_t>(words), plan_.words.end());
    plan_.frameChecks.erase(plan_.frameChecks.begin() + static_cast<std::ptrdiff_t>(checks), plan_.frameChecks.end());
    arm.read = true;
    plan_.hasCalls = true;
    return skipArm(arm.body);
  }

  // Where the skip over an arm that is not taken ends: behind its ENDCASE.
  Position skipArm(const Position& at) {
    PlanReader reader(interpreter_, at);
    skipTo(reader, TokenCode::Case, TokenCode::EndCase);
    return reader.position();
  }

  // Reads on as skipTokens passes over tokens, up to the `closer` that matches, with
  // `opener`s counted and a nested SWITCH passed over whole; gives that closer.
  static const Token* skipTo(PlanReader& reader, TokenCode opener, TokenCode closer) {
    MakerSkip skip{{}, reader, {}};
    skipOver(skip, {}, {opener}, {closer});
    return skip.last.token;
  }

  // The leading arms whose labels are literals, in the order of their values and, among
  // equal values, of the arms: the first of them whose label equals a selector is the
  // first in this order.
  void orderLiterals() {
    std::vector<std::uint16_t>& order = plan_.literalOrder;
    const std::vector<SwitchArm>& arms = plan_.arms;
    while (order.size() < arms.size() && order.size() < 0xFFFF && !arms[order.size()].isElse &&
           arms[order.size()].label == nullptr) {
      order.push_back(static_cast<std::uint16_t>(order.size()));
    }
    if (plan_.valueKind == PlanKind::Text) return tableLabels();
    std::stable_sort(order.begin(), order.end(), [&](std::uint16_t first, std::uint16_t second) {
      return arms[first].number < arms[second].number;
    });
  }

  // The leading arms with literal string labels by the hash of their labels, at least
  // twice as many places as labels: the first arm of each label is the one found.
  void tableLabels() {
    std::size_t places = 4;
    while (places < 2 * plan_.literalOrder.size()) places *= 2;
    std::vector<std::uint16_t>& table = plan_.labelTable;
    table.assign(places, 0);
    for (const std::uint16_t arm : plan_.literalOrder) {
      if (findLabel(plan_, plan_.arms[arm].text) == nullptr) {
        std::size_t place = labelHash(plan_.arms[arm].text) & (places - 1);
        while (table[place] != 0) place = (place + 1) & (places - 1);
        table[place] = static_cast<std::uint16_t>(arm + 1);
      }
    }
  }

  // Behind a planned arm, the skip over the arms that follow must end at `endSwitch`,
  // where the plan leaves the lexer: an arm that is read may hold an ENDSWITCH of its own.
  // So must the skip that passes over the whole SWITCH from behind its word, as a block
  // that holds it is passed over when it does not run: the plan's end is that block's.
  void checkEnds(const Token& endSwitch) {
    PlanReader whole(interpreter_, start_);
    if (skipTo(whole, TokenCode::Switch, TokenCode::EndSwitch) != &endSwitch) throw CannotPlan{};
    for (const Position& end : ends_) {
      PlanReader reader(interpreter_, end);
      if (skipTo(reader, TokenCode::Switch, TokenCode::EndSwitch) != &endSwitch) throw CannotPlan{};
    }
  }

  // label : -- a literal of the selector's kind alone before the colon, or an
  // expression of that kind; gives the position behind the colon.
  Position label(SwitchArm& arm, const Position& at) {
    PlanReader reader(interpreter_, at);
    const ReadToken value = reader.read();
    if (isLiteral(value) && reader.peek().code == TokenCode::Colon) {
      arm.number = value.token->number;
      arm.text = value.token->text;
      arm.opener = reader.read().token;
      return reader.position();
    }
    arm.label = expression(value, at);
    PlanReader colon(interpreter_, arm.label->end);
    const ReadToken opener = colon.read();
    if (opener.code != TokenCode::Colon) throw CannotPlan{};
    arm.opener = opener.token;
    return colon.position();
  }
  bool isLiteral(const ReadToken& value) const {
    if (value.token == nullptr) return false;
    if (plan_.valueKind == PlanKind::Text) return value.code == TokenCode::StringLiteral;
    return (value.code == TokenCode::IntegerLiteral || value.code == TokenCode::RealLiteral) &&
           value.token->numberConverts;
  }

  // The plan of an expression of the selector's kind that begins with `first`, read from
  // `at`: one kept there whose words hold, else a new one; it calls no routine of the
  // command file, which could change what the words of the arms name.
  Plan* expression(const ReadToken& first, const Position& at) {
    if (first.token == nullptr) throw CannotPlan{};
    Plan* plan = first.token->plan;
    while (plan != nullptr && (plan->kind != plan_.valueKind || !book_.holds(interpreter_, *plan))) {
      plan = plan->next;
    }
    if (plan == nullptr) plan = book_.make(interpreter_, *first.token, plan_.valueKind, at);
    if (plan == nullptr || plan->hasCalls) throw CannotPlan{};
    book_.takeInto(interpreter_, plan_, *plan);
    return plan;
  }

  // The position behind the token read from `at`.
  Position behind(const Position& at) {
    PlanReader reader(interpreter_, at);
    reader.read();
    return reader.position();
  }

  PlanBook& book_;              // where the plans of the parts are kept
  Position start_;              // where the selector is read from
  std::vector<Position> ends_;  // where the planned arms end, behind their ENDCASE
};

void PlanBook::makeSwitch(Interpreter& interpreter, Plan& block, const Position& at) {
  PlanReader word(interpreter, at);
  word.read();
  SwitchMaker(*this, interpreter, block, word.position()).make();
}

namespace {

// The arm a selector takes, behind the leading arms with literal labels (which `found`
// tells of): the first whose label equals it (`equals` computes a label and compares
// it), or the ELSE arm where it is reached; null when there is none.
template <class Equals>
const SwitchArm* armTaken(const Plan& block, const SwitchArm* found, Equals equals) {
  if (found != nullptr) return found;
  for (std::size_t arm = block.literalOrder.size(); arm < block.arms.size(); ++arm) {
    if (block.arms[arm].isElse || equals(block.arms[arm])) return &block.arms[arm];
  }
  return nullptr;
}

// Among the leading arms with literal labels, the first equal label is found by a binary
// search of them in the order of their values.
const SwitchArm* numberArm(Interpreter& interpreter, Plan& block) {
  const Real selector = PlanRun(interpreter, *block.head).number(rootOf(*block.head));
  const std::vector<std::uint16_t>& order = block.literalOrder;
  const auto found = std::lower_bound(order.begin(), order.end(), selector, [&](std::uint16_t arm, const Real& value) {
    return block.arms[arm].number < value;
  });
  const bool equal = found != order.end() && block.arms[*found].number == selector;
  return armTaken(block, equal ? &block.arms[*found] : nullptr, [&](const SwitchArm& arm) {
    return (arm.label == nullptr ? arm.number : PlanRun(interpreter, *arm.label).number(rootOf(*arm.label))) ==
           selector;
  });
}

// The selector is a view into a literal, a variable or the room of the selector's plan:
// the labels' plans call no routine and build in rooms of their own, so computing them
// changes none of those.
const SwitchArm* textArm(Interpreter& interpreter, Plan& block) {
  const std::string_view selector = PlanRun(interpreter, *block.head).text(rootOf(*block.head));
  return armTaken(block, findLabel(block, selector), [&](const SwitchArm& arm) {
    return sameText(arm.label == nullptr ? arm.text : PlanRun(interpreter, *arm.label).text(rootOf(*arm.label)),
                    selector);
  });
}

}  // namespace

bool PlanBook::runSwitch(Interpreter& interpreter, Plan& block) {
  const SwitchArm* arm =
      block.valueKind == PlanKind::Number ? numberArm(interpreter, block) : textArm(interpreter, block);
  if (arm != nullptr) {
    const std::int16_t level = interpreter.scopeLevel();
    if (arm->read) {
      interpreter.passTo(arm->body, *arm->opener, arm->isElse ? TokenCode::Else : TokenCode::Colon);
      interpreter.runStatements({TokenCode::EndCase});
      interpreter.endSwitch(level);
      return false;
    }
    if (!runBranch(interpreter, block, arm->steps)) {
      // A RETURN in the arm has ended the routine: nothing of the SWITCH is read further.
      // A step left the plan (a routine called in it ran to the end of the file, an arm
      // read by a SWITCH in it, a loop in it): the arm's statement list and the SWITCH go
      // on from where the lexer is, as reading goes on. After CONTINUE the arm's list reads
      // on only when the loop gone back to is one of its own.
      if (interpreter.scopeLevel() >= level) {
        const TokenCode current = interpreter.tokenCode();
        if (current != TokenCode::EndOfFile && current != TokenCode::ErrorToken && interpreter.listReadsOn()) {
          interpreter.runStatements({TokenCode::EndCase});
        }
        interpreter.endSwitch(level);
      }
      return false;
    }
    // The ENDCASE that ends the arm's statement list, read as its statement.
    interpreter.countStatement();
  }
  interpreter.finishPlan(block);
  return true;
}

}  // namespace tarnwell
