/*
 * Wraps one Interpreter and forwards each host call to it, so that engine.h gets by with a forward
 * declaration of that class.
 */
#include "engine/engine.h"

#include <utility>

#include "engine/run/interpreter.h"

namespace tarnwell {

Engine::Engine(ProgramState& program) : interpreter_(std::make_unique<Interpreter>(program)) {}

Engine::Engine(ProgramState& program, HostLibrary& host)
    : interpreter_(std::make_unique<Interpreter>(program, host)) {}

// Defaulted here because deleting through the unique_ptr needs Interpreter to be complete, which
// it is not in the header.
Engine::~Engine() = default;

void Engine::loadCommandFile(const std::string& path) { interpreter_->loadCommandFile(path); }

void Engine::loadCommandText(const std::optional<std::string>& contents, const std::string& name,
                             SourceMap places) {
  interpreter_->loadCommandText(contents, name, std::move(places));
}

bool Engine::hasRoutine(std::string_view name) { return interpreter_->hasRoutine(name); }

void Engine::callRoutine(std::string_view name) { interpreter_->callRoutine(name); }

}  // namespace tarnwell
