#pragma once

namespace tarnwell {

// A native function bound to what it works on. PRC records of native functions and
// system procedures refer to one; the native calling convention (values/native_call.h)
// defines it, the tables only hold the reference.
struct NativeEntry;

}  // namespace tarnwell
