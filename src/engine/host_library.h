#pragma once

// How a host adds its native functions to the engines it creates, without seeing the
// interpreter: it is handed a registry that enters them.

#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>

#include "values/native_call.h"

namespace tarnwell {

class Interpreter;

// Where a host enters its native functions: the routine table of the interpreter being
// made, seen only through the registration of natives (values/native_call.h).
class NativeRegistry {
 public:
  explicit NativeRegistry(Interpreter& interpreter) : interpreter_(interpreter) {}

  // Enters a table of native functions, each bound to `context`, after the built-in
  // functions and system procedures.
  template <class Context>
  void registerNatives(std::span<const NativeFunction<Context>> functions, Context& context) {
    reserve(functions.size(), functions.size() * std::tuple_size_v<decltype(NativeFunction<Context>::parameters)>);
    for (const NativeFunction<Context>& function : functions) {
      registerNative(function.name, function.resultType, NativeEntry::bind(function.handler, context),
                     function.parameters);
    }
  }

 private:
  // Makes room in the interpreter's tables for that many natives and parameters.
  void reserve(std::size_t routines, std::size_t parameters);
  void registerNative(std::string_view name, ValueType resultType, const NativeEntry& entry,
                      std::span<const NativeParameter> parameters);

  Interpreter& interpreter_;  // the interpreter whose tables receive the natives
};

// What a host adds to every interpreter it creates: its native functions, each bound to
// the host object it works on.
class HostLibrary {
 public:
  virtual ~HostLibrary() = default;
  virtual void registerFunctions(NativeRegistry& natives) = 0;
  // Names the natives registerFunctions enters when every host giving the same value
  // enters the same ones (a fixed table), so that a check may list them once for all of
  // them; nullptr when they may differ from host to host.
  virtual const void* nativesKey() const { return nullptr; }
};

}  // namespace tarnwell
