/*
 * Makes one symbol per distinct word, cut to the name width, and answers from the symbols and the
 * variables bound to them which variable a name has at a level and which are live.
 */
#include "engine/run/symbols.h"

#include <algorithm>

namespace tarnwell {

Symbol& SymbolTable::intern(std::string_view word, TokenCode (*reservedCode)(std::string_view)) {
  const std::string_view key = word.substr(0, nameWidth);
  if (const auto found = byName_.find(key); found != byName_.end()) return *found->second;
  // Slot 0 means no block has room: symbol 32 opens the second block.
  const std::size_t slot = symbolCount_ % symbolsPerBlock;
  if (slot == 0) symbolBlocks_.push_back(std::make_unique<Symbol[]>(symbolsPerBlock));
  ++symbolCount_;
  Symbol& symbol = symbolBlocks_.back()[slot];
  symbol.name.assign(key);
  symbol.reservedCode = reservedCode(key);
  // The key views the symbol's own name, which stays in place as long as the table, not the
  // caller's text.
  byName_.emplace(symbol.name.view(), &symbol);
  return symbol;
}

Variable* SymbolTable::findVariable(const Symbol& symbol, std::int16_t level) {
  if (level == -1) return symbol.global;
  // Levels fall along the chain, so with locals at 5 and 2 a search for 3 stops at 2.
  for (Variable* local = symbol.innermost; local != nullptr && local->level >= level; local = local->shadowed) {
    if (local->level == level) return local;
  }
  return nullptr;
}

void SymbolTable::forgetPlans() {
  for (std::size_t index = 0; index < symbolCount_; ++index) {
    Symbol& symbol = symbolBlocks_[index / symbolsPerBlock][index % symbolsPerBlock];
    symbol.bodyPlans = nullptr;
    symbol.bodyRefused = false;
    symbol.bodyVersion = ~std::uint64_t{0};
  }
}

std::vector<Variable*> SymbolTable::liveVariables() {
  std::vector<Variable*> live;
  for (Variable& variable : variables_) {
    // Released variables stay here for reuse without a symbol.
    if (variable.symbol != nullptr) live.push_back(&variable);
  }
  std::sort(live.begin(), live.end(), [](const Variable* a, const Variable* b) {
    if (a->level != b->level) return a->level < b->level;
    return compareText(a->symbol->name.view(), b->symbol->name.view()) < 0;
  });
  return live;
}

}  // namespace tarnwell
