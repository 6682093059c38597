#include "engine/host_library.h"

#include "engine/run/interpreter.h"

namespace tarnwell {

// A host function is a native like the built-in ones: the command file calls it with
// arguments read for it by the engine.
void NativeRegistry::registerNative(std::string_view name, ValueType resultType, const NativeEntry& entry,
                                    std::span<const NativeParameter> parameters) {
  interpreter_.registerNative(name, resultType, entry, RoutineKind::Native, parameters);
}

void NativeRegistry::reserve(std::size_t routines, std::size_t parameters) {
  interpreter_.reserveNatives(routines, parameters);
}

}  // namespace tarnwell
