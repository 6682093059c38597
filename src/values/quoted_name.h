#pragma once

// A file name as the program's own messages show it: unchanged when it is plain, else
// quoted as a shell would read it back, with control characters written as $'\n'
// escapes, so that a name can never break a message into two lines nor pass on a
// terminal's control sequence. One message line is then one event, whatever the names
// in it.

#include <string>
#include <string_view>

namespace tarnwell {

// `name` unchanged when it holds only characters that a shell takes as they are
// (letters, digits, characters beyond ASCII, and "%+,-./:@_" among others; "#" and "~"
// but not at its start). Otherwise the name in single quotes, a quote in it as '\'',
// and every control character (codes below 32, 127, 128 to 159) and every byte that
// starts no UTF-8 character as a $'...' escape: \a \b \t \n \v \f \r by their letters,
// the others as three octal digits. "x<LF>y" becomes 'x'$'\n''y'; the empty name ''.
std::string quotedName(std::string_view name);

}  // namespace tarnwell
