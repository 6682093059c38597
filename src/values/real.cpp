#include "values/real.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace tarnwell {

namespace {

// Significant bits of a REAL: 39 stored mantissa bits and the hidden leading bit.
constexpr int significantBits = 40;
// The exponent bias of the image's exponent byte.
constexpr int exponentBias = 129;
// The smallest magnitude, exponent byte 1 with a zero mantissa.
constexpr double smallestReal = 0x1p-128;
// The largest magnitude, exponent byte 255 with every mantissa bit set.
constexpr double largestReal = 0x1.fffffffffep+126;

// Rounds `value` to 40 significant bits, to nearest with ties to even, by dropping the
// 13 low bits of the double's 52 stored mantissa bits; a carry out of the mantissa moves
// into the exponent, as it should. `error` is the sign of what the exact result lies
// beyond `value` (its rounding error in double), so that a double sitting exactly
// halfway between two REALs rounds the way the exact result would, and the double
// rounding cannot go wrong. Gives infinity on overflow; magnitudes below the smallest
// REAL become zero.
// The low bits of a double's mantissa that a REAL does not keep, and the value of those
// bits that lies halfway between two REALs.
constexpr int droppedBits = 52 - (significantBits - 1);
constexpr std::uint64_t droppedMask = (std::uint64_t{1} << droppedBits) - 1;
constexpr std::uint64_t half = std::uint64_t{1} << (droppedBits - 1);

double roundToReal(double value, double error = 0.0) {
  constexpr double overflow = std::numeric_limits<double>::infinity();
  if (!std::isfinite(value)) return overflow;
  auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t dropped = bits & droppedMask;
  bool up = dropped > half;
  if (dropped == half) {
    up = error != 0.0 ? (error > 0.0) == (value > 0.0) : ((bits >> droppedBits) & 1) != 0;
  }
  bits = (bits & ~droppedMask) + (up ? droppedMask + 1 : 0);
  const double result = std::bit_cast<double>(bits);
  if (std::fabs(result) > largestReal) return overflow;
  if (std::fabs(result) < smallestReal) return 0.0;
  return result;
}

// A REAL is its double: the value type holds nothing else.
static_assert(sizeof(Real) == sizeof(double));

Real checkedReal(double value, double error = 0.0) {
  if (std::isnan(value)) throw RealError(realInvalidOperation);
  const double rounded = roundToReal(value, error);
  if (std::isinf(rounded)) throw RealError(realOverflow);
  // A REAL has no negative zero: a zero result is always the plain zero.
  return std::bit_cast<Real>(rounded + 0.0);
}

}  // namespace

Real Real::fromDouble(double value) { return checkedReal(value); }

Real Real::fromImage(const RealImage& image) {
  if (image[0] == 0) return Real{};
  std::uint64_t mantissa = image[5] & 0x7Fu;
  for (int index = 4; index >= 1; --index) mantissa = (mantissa << 8) | image[index];
  const double magnitude = std::ldexp(static_cast<double>(mantissa | (std::uint64_t{1} << 39)),
                                      image[0] - exponentBias - (significantBits - 1));
  Real result;
  result.value_ = (image[5] & 0x80u) != 0 ? -magnitude : magnitude;
  return result;
}

RealImage Real::toImage() const {
  RealImage image{};
  if (value_ == 0.0) return image;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value_), &exponent);
  // The value is fraction * 2^exponent with fraction in [0.5, 1): the hidden bit is the
  // fraction's first bit, and the exponent byte counts from 2^(exponent - 1).
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, significantBits));
  mantissa &= (std::uint64_t{1} << 39) - 1;
  image[0] = static_cast<std::uint8_t>(exponent - 1 + exponentBias);
  for (int index = 1; index <= 5; ++index, mantissa >>= 8) {
    image[index] = static_cast<std::uint8_t>(mantissa & 0xFFu);
  }
  if (value_ < 0.0) image[5] |= 0x80u;
  return image;
}

// Each operation rounds the exact result once: the double result and its exact error
// (from the fused multiply-add or the two-sum) tell which way a halfway case lies.
Real Real::sumOf(Real a, Real b) {
  const double sum = a.value_ + b.value_;
  const double bPart = sum - a.value_;
  const double error = (a.value_ - (sum - bPart)) + (b.value_ - bPart);
  return checkedReal(sum, error);
}

Real Real::productOf(Real a, Real b) {
  const double product = a.value_ * b.value_;
  return checkedReal(product, std::fma(a.value_, b.value_, -product));
}

Real operator/(Real a, Real b) {
  if (b.value_ == 0.0) throw RealError(realDivisionByZero);
  const double quotient = a.value_ / b.value_;
  // The remainder a - quotient * b is exact; its sign against b's says on which side
  // of the quotient the exact result lies.
  const double remainder = std::fma(-quotient, b.value_, a.value_);
  const double side = remainder == 0.0 ? 0.0 : ((remainder > 0.0) == (b.value_ > 0.0) ? 1.0 : -1.0);
  return checkedReal(quotient, side);
}

namespace {

// Significant digits that hold the exact decimal expansion of every REAL: a 40-bit
// mantissa times 2^-167 has 129 of them.
constexpr int exactDigits = 130;
// Significant digits of the quick first look at a value in formatStandard.
constexpr int quickDigits = 26;

// The decimal digits of a positive value, rounded at `digits` significant digits, and
// the power of ten of the first one.
struct DecimalDigits {
  std::string digits;  // the significant digits, without the point
  int exponent = 0;    // the power of ten of the first digit
};

DecimalDigits decimalDigits(double value, int digits) {
  char buffer[exactDigits + 16];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                     std::chars_format::scientific, digits - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t exponentAt = text.find('e');
  DecimalDigits result;
  result.digits.reserve(static_cast<std::size_t>(digits));
  result.digits += text[0];
  if (exponentAt > 2) result.digits.append(text.substr(2, exponentAt - 2));
  const std::size_t exponentDigits = exponentAt + (text[exponentAt + 1] == '+' ? 2 : 1);
  std::from_chars(text.data() + exponentDigits, text.data() + text.size(), result.exponent);
  return result;
}

// The first 11 of `decimal`'s digits rounded half away from zero by the digits behind
// them; a carry out of the first digit moves the exponent up.
void roundToElevenDigits(DecimalDigits& decimal) {
  const bool roundUp = decimal.digits[11] >= '5';
  decimal.digits.resize(11);
  if (!roundUp) return;
  for (auto digit = decimal.digits.rbegin(); digit != decimal.digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return;
    }
    *digit = '0';
  }
  decimal.digits.insert(decimal.digits.begin(), '1');
  decimal.digits.pop_back();
  ++decimal.exponent;
}

// The digits of a value for the standard form. A quick look at 26 digits decides the
// rounding unless it shows a 5 followed by nothing but zeros behind the 11th digit,
// where only the exact expansion can tell a true halfway case from a near one.
DecimalDigits standardDigits(double magnitude) {
  DecimalDigits decimal = decimalDigits(magnitude, quickDigits);
  const std::string_view behindEleventh = std::string_view(decimal.digits).substr(11);
  if (behindEleventh.front() == '5' && behindEleventh.find_first_not_of('0', 1) == std::string_view::npos) {
    decimal = decimalDigits(magnitude, exactDigits);
  }
  roundToElevenDigits(decimal);
  return decimal;
}

}  // namespace

namespace {

// Fills in the standard form of digits[0..11) and the exponent.
StandardForm standardFormOf(bool negative, const char* digits, int exponent) {
  StandardForm form;
  char* out = form.characters.data();
  *out++ = negative ? '-' : ' ';
  *out++ = digits[0];
  *out++ = '.';
  out = std::copy(digits + 1, digits + 11, out);
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out = static_cast<char>('0' + magnitude % 10);
  return form;
}

}  // namespace

StandardForm standardForm(Real value) {
  const double number = value.toDouble();
  const double magnitude = std::fabs(number);
  // A whole number of at most eleven digits is its own digits, with nothing to round:
  // the common case of counts, sizes and lengths.
  if (magnitude >= 1.0 && magnitude < 1e11 && magnitude == std::trunc(magnitude)) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(magnitude));
    const auto count = static_cast<int>(written.ptr - digits);
    std::fill(written.ptr, digits + 11, '0');
    return standardFormOf(number < 0.0, digits, count - 1);
  }
  if (number == 0.0) return standardFormOf(false, "00000000000", 0);
  const DecimalDigits decimal = standardDigits(magnitude);
  return standardFormOf(number < 0.0, decimal.digits.data(), decimal.exponent);
}

std::string formatFixed(Real value, int width) {
  // std::round rounds halfway cases away from zero; adding zero turns -0 into 0.
  const double whole = std::round(value.toDouble()) + 0.0;
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  const auto length = static_cast<int>(written.ptr - buffer);
  std::string text(static_cast<std::size_t>(std::max(width - length, 0)), ' ');
  text.append(buffer, written.ptr);
  return text;
}

namespace {

// The power of ten of the leading digit of a checked, unsigned number text: it tells a
// value beyond every double from one below every double.
long decimalOrder(std::string_view number) {
  const std::size_t exponentAt = std::min(number.find_first_of("eE"), number.size());
  const std::string_view mantissa = number.substr(0, exponentAt);
  long exponent = 0;
  if (exponentAt < number.size()) {
    std::string_view digits = number.substr(exponentAt + 1);
    const bool negative = digits.front() == '-';
    if (digits.front() == '+' || negative) digits.remove_prefix(1);
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    if (parsed.ec == std::errc::result_out_of_range) exponent = 1L << 40;
    if (negative) exponent = -exponent;
  }
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t leading = mantissa.find_first_not_of("0.");
  if (leading == std::string_view::npos) return std::numeric_limits<long>::min();
  const long order = leading < point ? static_cast<long>(point - leading) - 1
                                     : -static_cast<long>(leading - point);
  return order + exponent;
}

// Checks the form [blanks] [sign] digits [. [digits]] [E [sign] digits] and gives the
// 0-based index of the first character that does not fit it (the text's size when the
// text ends where a digit is due), or npos when the whole text fits.
std::size_t firstMisfit(std::string_view text) {
  std::size_t position = 0;
  const auto takeDigits = [&text, &position] {
    const std::size_t from = position;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') ++position;
    return position > from;
  };
  const auto takeOneOf = [&text, &position](std::string_view characters) {
    const bool taken = position < text.size() && characters.find(text[position]) != std::string_view::npos;
    if (taken) ++position;
    return taken;
  };
  while (position < text.size() && text[position] == ' ') ++position;
  takeOneOf("+-");
  if (!takeDigits()) return position;
  if (takeOneOf(".")) takeDigits();
  if (takeOneOf("eE")) {
    takeOneOf("+-");
    if (!takeDigits()) return position;
  }
  return position == text.size() ? std::string_view::npos : position;
}

// Whether a double lies exactly halfway between two neighbouring REALs.
bool isHalfway(double value) { return (std::bit_cast<std::uint64_t>(value) & droppedMask) == half; }

// The significant digits of a checked, unsigned, non-zero number text and the power of
// ten of the first one, without the zeros behind the last one.
DecimalDigits writtenDigits(std::string_view number) {
  DecimalDigits written;
  const std::string_view mantissa = number.substr(0, std::min(number.find_first_of("eE"), number.size()));
  for (const char character : mantissa) {
    if (character != '.' && (character != '0' || !written.digits.empty())) written.digits += character;
  }
  written.digits.erase(written.digits.find_last_not_of('0') + 1);
  written.exponent = static_cast<int>(decimalOrder(number));
  return written;
}

// On which side of `value`, the double nearest to a number text, the text's exact value
// lies: 1 above, -1 below, 0 on it. Only a value halfway between two REALs needs this:
// there the double alone cannot tell which of them the text is nearer to.
double sideOfText(std::string_view number, double value) {
  DecimalDigits exact = decimalDigits(value, exactDigits);
  exact.digits.erase(exact.digits.find_last_not_of('0') + 1);
  const DecimalDigits written = writtenDigits(number);
  if (written.exponent != exact.exponent) return written.exponent > exact.exponent ? 1.0 : -1.0;
  const int order = written.digits.compare(exact.digits);
  return order == 0 ? 0.0 : (order > 0 ? 1.0 : -1.0);
}

}  // namespace

int convertNumber(std::string_view text, Real& result) {
  result = Real{};
  const std::size_t misfit = firstMisfit(text);
  if (misfit != std::string_view::npos) return static_cast<int>(misfit) + 1;
  const std::size_t signAt = text.find_first_not_of(' ');
  const bool negative = text[signAt] == '-';
  const std::string_view number = text.substr(signAt + (text[signAt] == '+' || negative ? 1 : 0));
  double value = 0.0;
  const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
  // A value too small for a double is a zero REAL; one too large for a double is beyond
  // the range of REAL as well.
  const bool tooLarge = parsed.ec == std::errc::result_out_of_range && decimalOrder(number) > 0;
  if (parsed.ec != std::errc{}) value = 0.0;
  const double rounded = roundToReal(value, isHalfway(value) ? sideOfText(number, value) : 0.0);
  if (tooLarge || std::isinf(rounded)) return static_cast<int>(text.size()) + 1;
  result = Real::fromDouble(negative ? -rounded : rounded);
  return 0;
}

Real realPi() { return Real::fromDouble(3.14159265358979323846); }

std::int32_t truncateLargeToInt32(Real value) {
  double wrapped = std::fmod(std::trunc(value.toDouble()), 4294967296.0);
  if (wrapped < 0.0) wrapped += 4294967296.0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
}

}  // namespace tarnwell
