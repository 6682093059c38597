#pragma once

// Command files written on the command line, as awk programs are: the code given with
// -e (--execute) is the body of processFile, that of --begin and --end the bodies of
// beforeFilePass and afterFilePass. The host frames each in its routine and keeps the
// place of every line, so that reports point into the code as the user typed it
// (-e:LINE:COLUMN).

#include <span>
#include <string>
#include <string_view>

#include "host/run.h"

namespace tarnwell {

// The options that give code, each for its hook.
enum class OneLinerOption { Begin, Execute, End };

// Code given with one of those options.
struct OneLinerCode {
  OneLinerOption option;  // which option gave it, and so which hook's body it is
  std::string code;       // the code as given; it may span lines
};

// The option's name as reports name it: "--begin", "-e", "--end".
std::string_view oneLinerName(OneLinerOption option);

// The command file the code makes: one PROCEDURE for each hook given code, in the order
// of a pass, and always processFile (empty without -e). Code given twice for the same
// hook runs in the order given, its lines numbered on from one to the next.
CommandText oneLinerCommandText(std::span<const OneLinerCode> pieces);

}  // namespace tarnwell
