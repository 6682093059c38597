/*
 * Keeps one symbol per name and a pool of variables, linked by pointers, so neither may move in
 * memory. A variable is made by newVariable, attached by bind and handed back for reuse by
 * releaseVariable. A symbol has one slot for its global and a chain of locals, innermost first.
 */
#include "engine/symbols.h"

#include <algorithm>

#include "values/storage.h"

namespace tarnwell {

namespace {

// The small types keep their value in the variable itself.
bool isSmallType(ValueType type) {
  return type != ValueType::String && type != ValueType::PChar && type != ValueType::Text &&
         type != ValueType::NoValue;
}

}  // namespace

Symbol& SymbolTable::intern(std::string_view word, TokenCode (*reservedCode)(std::string_view)) {
  const std::string_view key = word.substr(0, nameWidth);
  if (const auto found = byName_.find(key); found != byName_.end()) return *found->second;
  Symbol& symbol = symbols_.emplace_back();
  symbol.name.assign(key);
  symbol.reservedCode = reservedCode(key);
  // Keyed by the symbol's own name, since word belongs to the caller.
  byName_.emplace(symbol.name.view(), &symbol);
  return symbol;
}

Variable& SymbolTable::newVariable(ValueType type) {
  Variable* variable = nullptr;
  if (freeVariables_.empty()) {
    variable = &variables_.emplace_back();
  } else {
    variable = freeVariables_.back();
    freeVariables_.pop_back();
  }
  *variable = Variable{};
  variable->type = type;
  // For a small type, storage points into this very record, so a copy of it would still point
  // here.
  variable->storage = isSmallType(type) ? static_cast<void*>(&variable->small) : createStorage(type);
  return *variable;
}

void SymbolTable::bind(Variable& variable, Symbol& symbol, std::int16_t level) {
  variable.symbol = &symbol;
  variable.level = level;
  if (level == -1) {
    symbol.global = &variable;
  } else {
    variable.shadowed = symbol.innermost;
    if (symbol.innermost != nullptr) symbol.innermost->hiddenBy = &variable;
    symbol.innermost = &variable;
  }
}

void SymbolTable::releaseVariable(Variable& variable) {
  if (Symbol* symbol = variable.symbol; symbol != nullptr && variable.level == -1) {
    // A later bind may have taken the global slot, which then stays as it is.
    if (symbol->global == &variable) symbol->global = nullptr;
  } else if (symbol != nullptr) {
    (variable.hiddenBy != nullptr ? variable.hiddenBy->shadowed : symbol->innermost) = variable.shadowed;
    // Taking B out of the chain C, B, A leaves C shadowing A and A hidden by C.
    if (variable.shadowed != nullptr) variable.shadowed->hiddenBy = variable.hiddenBy;
  }
  if (!isSmallType(variable.type)) releaseStorage(variable.type, variable.storage);
  // The reset follows the release, which needs type and storage; the null symbol keeps the free
  // record out of liveVariables.
  variable = Variable{};
  freeVariables_.push_back(&variable);
}

Variable* SymbolTable::findVariable(const Symbol& symbol, std::int16_t level) {
  if (level == -1) return symbol.global;
  // Relies on levels never rising along the chain: with locals at 3 and 1, a search for 2 stops at
  // 1.
  for (Variable* local = symbol.innermost; local != nullptr && local->level >= level; local = local->shadowed) {
    if (local->level == level) return local;
  }
  return nullptr;
}

void SymbolTable::forgetPlans() {
  for (Symbol& symbol : symbols_) {
    symbol.bodyPlans = nullptr;
    symbol.bodyRefused = false;
    symbol.bodyVersion = ~std::uint64_t{0};
  }
}

std::vector<Variable*> SymbolTable::liveVariables() {
  std::vector<Variable*> live;
  for (Variable& variable : variables_) {
    if (variable.symbol != nullptr) live.push_back(&variable);
  }
  // Globals, at level -1, sort ahead of locals from level 0 up.
  std::sort(live.begin(), live.end(), [](const Variable* a, const Variable* b) {
    if (a->level != b->level) return a->level < b->level;
    return compareText(a->symbol->name.view(), b->symbol->name.view()) < 0;
  });
  return live;
}

}  // namespace tarnwell
