#pragma once

// How each system procedure reads its own arguments, for the check of a command file,
// which reads them as the procedure would.

#include <optional>
#include <string_view>

namespace tarnwell {

enum class SystemProcedureForm {
  FileAndName,     // assign ( file [,] name )
  FileToOpen,      // reset | rewrite | append ( file ): a variable, which must be TEXT
  TextVariable,    // close | eof ( file ): a TEXT variable
  NumberVariable,  // inc | dec ( variable [[,] amount] )
};

// The form of the system procedure `name` (in capitals, as PRC keeps it); none for a
// name that is no system procedure.
std::optional<SystemProcedureForm> systemProcedureForm(std::string_view name);

}  // namespace tarnwell
