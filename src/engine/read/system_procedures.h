#pragma once

// How each system procedure reads its own arguments, for the check of a command file,
// which reads them as the procedure would.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "values/real.h"

namespace tarnwell {

class Interpreter;
struct ResultSlots;
struct Variable;

enum class SystemProcedureForm {
  FileAndName,     // assign ( file [,] name )
  FileToOpen,      // reset | rewrite | append ( file ): a variable, which must be TEXT
  TextVariable,    // close | eof ( file ): a TEXT variable
  NumberVariable,  // inc | dec ( variable [[,] amount] )
};

// The form of the system procedure `name` (in capitals, as PRC keeps it); none for a
// name that is no system procedure.
std::optional<SystemProcedureForm> systemProcedureForm(std::string_view name);

// What a plan runs of a system procedure, its arguments read by the plan.
enum class PlannedProcedure : std::uint8_t {
  None,       // a name that is no system procedure
  Assign,     // assign ( file [,] name )
  Reset,      // reset ( file )
  Close,      // close ( file )
  Append,     // append ( file )
  Rewrite,    // rewrite ( file )
  EndOfFile,  // eof ( file )
  Increase,   // inc ( variable [[,] amount] )
  Decrease,   // dec ( variable [[,] amount] )
};

// What a plan runs of the system procedure `name` (in capitals, as PRC keeps it).
PlannedProcedure plannedProcedureOf(std::string_view name);

// Runs a system procedure whose arguments a plan has read and checked: `variable` the
// first (a TEXT variable, for inc and dec a numeric one), `amount` the amount of inc and
// dec, `name` the file name of assign. The result goes where the procedure's own run
// puts it; a REAL sum of inc or dec that fails is thrown as RealError, for the plan to
// report where reading would.
void runPlannedProcedure(Interpreter& interpreter, PlannedProcedure procedure, Variable& variable,
                         ResultSlots& results, Real amount, const std::string& name);

}  // namespace tarnwell
