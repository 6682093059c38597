#pragma once

namespace tarnwell {

class Interpreter;

// What a host adds to every interpreter it creates: its native functions, registered
// after the built-in functions and system procedures, each bound to the host object it
// works on.
class HostLibrary {
 public:
  virtual ~HostLibrary() = default;
  virtual void registerFunctions(Interpreter& interpreter) = 0;
};

}  // namespace tarnwell
