#pragma once

// The program's standard input, output and error, as the shell hands them over.

#include <string>
#include <string_view>

namespace tarnwell {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that the program was started
// without, so that no descriptor the program opens later (a pipe, a text file) takes
// that number and is read or written as a standard stream. Standard input then reads as
// empty. /dev/null is opened for reading only, also on 1 and 2: a write to a closed
// standard output still fails as it would ("Bad file descriptor"), and programs started
// by EXEC inherit the same closed stream. Called first thing in main().
void keepStandardStreamsOpen();

// "PROGRAM: write error: REASON" and a line end, as command-line tools report a standard output that
// refused what they wrote.
std::string writeErrorLine(std::string_view program, int error);

// Writes an answer that needs no run (--help, --version, the word list) on standard
// output; gives the exit code: 0, or 1 after the write error on standard error when
// standard output did not take it all.
int writeAnswer(std::string_view program, std::string_view text);

}  // namespace tarnwell
