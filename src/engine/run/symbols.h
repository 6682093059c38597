#pragma once

// Names and what they stand for. Every word of the command file is interned once as a
// Symbol, keyed by its name in capitals cut to the name width, and the lexer tells what
// a word is from its symbol alone: the reserved word it is, the routine of that name,
// the variable of the current scope level, the global one. Variables are bound to their
// symbols while they live, so a word is classified without any search, exactly as a
// lookup of CMD, PRC and VAR would classify it at that moment.

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/text/script_text.h"
#include "engine/text/token_code.h"
#include "tables/catalogue.h"
#include "values/real.h"
#include "values/storage.h"
#include "values/value_type.h"

namespace tarnwell {

struct Symbol;
struct Plan;

// One variable: a global (level -1) or a local or parameter of a routine activation.
struct Variable {
  Symbol* symbol = nullptr;        // its name
  std::int16_t level = -1;         // -1 for a global, else the scope level of its activation
  ValueType type{};                // its type
  void* storage = nullptr;         // its value: `small` for the small types, else owned storage
  Variable* shadowed = nullptr;    // the local of the same name at a lower level it hides
  Variable* hiddenBy = nullptr;    // the local of the same name at a higher level hiding it
  Variable* nextOfFrame = nullptr; // the next (older) variable of the same activation
  // Room for the value of a number, CHAR, BOOLEAN or POINTER.
  union SmallValue {
    Real real;
    std::int16_t integer;
    std::uint16_t word;
    std::uint8_t byte;
    std::int32_t longint;
    std::uint64_t pointer;
  } small{};
};

// Whether a variable of `type` keeps its value in Variable::small (every type but the
// strings and TEXT).
constexpr bool holdsValueInline(ValueType type) {
  // One test of a bit for each type: this is asked for every variable made.
  constexpr unsigned outside = 1u << static_cast<unsigned>(ValueType::String) |
                               1u << static_cast<unsigned>(ValueType::PChar) |
                               1u << static_cast<unsigned>(ValueType::Text) |
                               1u << static_cast<unsigned>(ValueType::NoValue);
  return (outside >> static_cast<unsigned>(type) & 1u) == 0;
}

// A parameter of a routine, as its calls bind it.
struct RoutineParameter {
  Symbol* name = nullptr;                     // the parameter's name
  ValueType type{};                           // its type
  bool byReference = false;                   // natives only: the argument must be a variable
};

// A name of the command file and what it stands for now.
struct Symbol {
  Name name;                                          // in capitals, cut to the name width
  TokenCode reservedCode = TokenCode::UnknownIdentifier;  // its code when it is a reserved word
  Variable* global = nullptr;                         // the global variable of this name
  Variable* innermost = nullptr;                      // the local of the deepest level having one
  std::uint64_t routineVersion = ~std::uint64_t{0};   // PRC's version when `routine` was read
  bool isRoutine = false;                             // PRC holds the name (as of that version)
  RoutineRecord routine{};                            // PRC's record of the name, if it holds one
  std::uint64_t parametersVersion = ~std::uint64_t{0};  // PRC's version when `parameters` were read
  std::vector<RoutineParameter> parameters;           // the routine's parameters, from PRM
  bool parametersDistinct = true;                     // no two of them have the same name
  std::uint64_t bodyVersion = ~std::uint64_t{0};      // PRC's version when `body` was found
  Position body;                                      // where the routine's body begins
  Plan* bodyPlans = nullptr;                          // plans of the body (PlanBook::findBody)
  bool bodyRefused = false;                           // no plan of the body can be made
};

// The symbols of an interpreter, and the variables bound to them.
class SymbolTable {
 public:
  // The symbol of `word` (in capitals), made when it is new; it lives as long as the
  // table. `reservedCode` gives the code of a reserved word.
  Symbol& intern(std::string_view word, TokenCode (*reservedCode)(std::string_view));

  // A new variable with cleared storage of `type`, not yet bound to a name: its value
  // can be read before the name means it (a declaration's initial value, an argument).
  Variable& newVariable(ValueType type) {
    Variable* variable = nullptr;
    if (freeVariables_.empty()) {
      variable = &variables_.emplace_back();
    } else {
      variable = freeVariables_.back();
      freeVariables_.pop_back();
    }
    *variable = Variable{};
    variable->type = type;
    variable->storage = holdsValueInline(type) ? static_cast<void*>(&variable->small) : takeStorage(type);
    return *variable;
  }
  // Binds the variable to `symbol` at `level`; a local becomes the innermost binding of
  // its name.
  void bind(Variable& variable, Symbol& symbol, std::int16_t level) {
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
  // Unbinds (when bound) and releases a variable and its storage.
  void releaseVariable(Variable& variable) {
    if (Symbol* symbol = variable.symbol; symbol != nullptr && variable.level == -1) {
      if (symbol->global == &variable) symbol->global = nullptr;
    } else if (symbol != nullptr) {
      unbindLocal(variable, *symbol);
    }
    if (!holdsValueInline(variable.type)) giveBackStorage(variable.type, variable.storage);
    // newVariable sets every field again; a variable without a name is not live.
    variable.symbol = nullptr;
    variable.storage = nullptr;
    freeVariables_.push_back(&variable);
  }
  // The arguments of calls of command-file routines live on a stack of their own: a
  // call's arguments take the next variables of it, its activation binds them to the
  // parameters, and its end gives them back (popArguments), so that a call allocates
  // nothing and a STRING argument keeps its storage from call to call. Calls nest, and
  // so do their arguments: those of a call inside an argument list come and go above.
  // The next argument's variable, unbound, with cleared storage of `type` (never TEXT).
  Variable& pushArgument(ValueType type) {
    if (argumentTop_ == arguments_.size()) arguments_.push_back(std::make_unique<ArgumentRoom>());
    ArgumentRoom& room = *arguments_[argumentTop_++];
    Variable& variable = room.variable;
    // Its name was taken away when it was given back (popArguments), bind sets its level
    // and the local it hides, and an argument never joins the variables of a frame.
    variable.type = type;
    variable.hiddenBy = nullptr;
    variable.small = {};
    variable.storage = holdsValueInline(type) ? static_cast<void*>(&variable.small) : room.storageFor(type);
    return variable;
  }
  // How many arguments the stack holds.
  std::size_t argumentDepth() const { return argumentTop_; }
  // The argument at `index` of the stack.
  Variable& argumentAt(std::size_t index) { return arguments_[index]->variable; }
  // Gives back the arguments above `depth`, unbinding those bound to their names.
  void popArguments(std::size_t depth) {
    while (argumentTop_ > depth) {
      Variable& variable = arguments_[--argumentTop_]->variable;
      if (variable.symbol != nullptr) unbindLocal(variable, *variable.symbol);
      variable.symbol = nullptr;
    }
  }
  // The variable of `symbol` at `level`, or null.
  static Variable* findVariable(const Symbol& symbol, std::int16_t level);
  // Forgets what symbols know of the plans of a command file loaded before.
  void forgetPlans();
  // Every bound variable, in the order of the VAR table: by level, then by name.
  std::vector<Variable*> liveVariables();

 private:
  // Clears a STRING's storage block by block: a memset of this size becomes a string
  // instruction, whose start costs several times the sixteen stores, at every STRING
  // argument.
  static void clearString(StringValue& text) {
    static_assert(sizeof(StringValue) % 16 == 0);
    static constexpr unsigned char zero[16] = {};
    auto* const bytes = reinterpret_cast<unsigned char*>(&text);
    [&]<std::size_t... block>(std::index_sequence<block...>) {
      (std::memcpy(bytes + block * sizeof zero, zero, sizeof zero), ...);
    }(std::make_index_sequence<sizeof(StringValue) / sizeof zero>{});
  }
  // One place of the stack of arguments: the variable and the string storage it keeps.
  struct ArgumentRoom {
    Variable variable;                   // the argument
    std::unique_ptr<StringValue> string;  // its storage while it is a STRING, kept once made
    std::unique_ptr<std::string> pchar;   // likewise for a PCHAR
    void* storageFor(ValueType type) {
      if (type == ValueType::String) {
        // Bytes past a STRING's length can be brought into it (its character 0 is its
        // length): they are cleared, as those of a new variable are.
        if (!string) string = std::make_unique<StringValue>();
        clearString(*string);
        return string.get();
      }
      if (type != ValueType::PChar) return nullptr;
      if (!pchar) pchar = std::make_unique<std::string>();
      pchar->clear();
      return pchar.get();
    }
  };

  // Takes a local out of the chain of the variables of its name.
  static void unbindLocal(Variable& variable, Symbol& symbol) {
    (variable.hiddenBy != nullptr ? variable.hiddenBy->shadowed : symbol.innermost) = variable.shadowed;
    if (variable.shadowed != nullptr) variable.shadowed->hiddenBy = variable.hiddenBy;
  }
  // Storage of a STRING or PCHAR comes from the storage of variables released before, so
  // that locals and arguments of a routine called again and again allocate nothing.
  void* takeStorage(ValueType type) {
    if (type == ValueType::String && !freeStrings_.empty()) {
      StringValue* text = freeStrings_.back().release();
      freeStrings_.pop_back();
      *text = StringValue{};
      return text;
    }
    if (type == ValueType::PChar && !freePChars_.empty()) {
      std::string* text = freePChars_.back().release();
      freePChars_.pop_back();
      text->clear();
      return text;
    }
    return createStorage(type);
  }
  void giveBackStorage(ValueType type, void* storage) {
    if (storage == nullptr) return;
    if (type == ValueType::String) {
      freeStrings_.emplace_back(static_cast<StringValue*>(storage));
    } else if (type == ValueType::PChar) {
      freePChars_.emplace_back(static_cast<std::string*>(storage));
    } else {
      releaseStorage(type, storage);
    }
  }

  std::unordered_map<std::string_view, Symbol*> byName_;  // keys view the symbols' names
  // Symbols are made in blocks: a deque's blocks of 512 bytes hold two of them, so that
  // nearly every new name of a command file cost an allocation.
  static constexpr std::size_t symbolsPerBlock = 32;
  std::vector<std::unique_ptr<Symbol[]>> symbolBlocks_;  // stable addresses, filled in order
  std::size_t symbolCount_ = 0;                          // the symbols made in them
  std::deque<Variable> variables_;                      // stable addresses, reused
  std::vector<Variable*> freeVariables_;                // released, ready for reuse
  std::vector<std::unique_ptr<StringValue>> freeStrings_;  // storage of released STRINGs
  std::vector<std::unique_ptr<std::string>> freePChars_;   // storage of released PCHARs
  std::vector<std::unique_ptr<ArgumentRoom>> arguments_;   // the stack of arguments, reused
  std::size_t argumentTop_ = 0;                            // places of it in use
};

}  // namespace tarnwell
