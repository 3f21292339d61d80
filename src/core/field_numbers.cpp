/*
 * Decimal text is read two ways. ParseInt and ParseFloat use shared helpers to build a 32-bit
 * unsigned value that wraps. CheckInt and CheckFloat scan the same syntax into a 64-bit magnitude
 * that stops growing once it passes 2^31, so they can report text the parsers would wrap.
 * CheckFloat then takes its value from ParseFloat, so both ways agree on what accepted text gives.
 */
#include "core/field_numbers.h"

#include <cstddef>
#include <cstdint>

namespace vq {

namespace {

// Leading spaces and an optional sign; returns the first byte after them.
const unsigned char* SkipSpacesAndSign(const char* text, bool& negative) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ') ++p;
  negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  return p;
}

// Accumulates decimal digits into value (32-bit, wrapping); returns the first non-digit.
const unsigned char* AccumulateDigits(const unsigned char* p, std::uint32_t& value, std::uint32_t* divisor) {
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10u + (*p - '0');
    if (divisor) *divisor *= 10u;
  }
  return p;
}

}  // namespace

int ParseInt(const char* text) {
  if (!text) return 0;
  bool negative = false;
  std::uint32_t value = 0;
  AccumulateDigits(SkipSpacesAndSign(text, negative), value, nullptr);
  // Negation wraps in unsigned arithmetic as the digits do: "-5" gives 2^32-5, which converts to
  // -5.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

int ParseInt(const std::string& text) { return ParseInt(text.c_str()); }

float ParseFloat(const char* text) {
  if (!text) return 0.0f;
  bool negative = false;
  std::uint32_t value = 0;
  std::uint32_t divisor = 1;
  const unsigned char* p = AccumulateDigits(SkipSpacesAndSign(text, negative), value, nullptr);
  // Fraction digits join the same value while the divisor grows tenfold per digit: "1.25" gives
  // 125 over 100.
  if (*p == '.') AccumulateDigits(p + 1, value, &divisor);
  if (negative) value = 0u - value;
  const auto divisorSigned = static_cast<std::int32_t>(divisor);
  // 32 or more fraction digits wrap the divisor to 0: give 0 rather than infinity.
  if (divisorSigned == 0) return 0.0f;
  return static_cast<float>(static_cast<std::int32_t>(value)) / static_cast<float>(divisorSigned);
}

float ParseFloat(const std::string& text) { return ParseFloat(text.c_str()); }

namespace {

// Spaces, a sign and decimal digits as ParseInt reads them; digits past 2^31 only set over.
struct scannedNumber {
  bool negative = false;
  bool any = false;
  bool over = false;
  std::uint64_t magnitude = 0;
  std::size_t fractionDigits = 0;
};

constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 31;

std::size_t ScanDigits(std::string_view text, std::size_t p, scannedNumber& n, bool fraction) {
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
    n.any = true;
    if (fraction) ++n.fractionDigits;
    if (!n.over) n.magnitude = n.magnitude * 10 + static_cast<std::uint64_t>(text[p] - '0');
    // Once over is set the magnitude stops growing, so any number of digits cannot overflow 64
    // bits.
    if (n.magnitude > kMaxMagnitude) n.over = true;
  }
  return p;
}

scannedNumber ScanNumber(std::string_view text, bool real) {
  scannedNumber n;
  std::size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) n.negative = text[p++] == '-';
  p = ScanDigits(text, p, n, false);
  if (real && p < text.size() && text[p] == '.') ScanDigits(text, p + 1, n, true);
  // A negative number may reach 2^31 and a positive one only 2^31-1: "2147483648" is out of range
  // but "-2147483648" is not.
  if (n.magnitude > (n.negative ? kMaxMagnitude : kMaxMagnitude - 1)) n.over = true;
  return n;
}

}  // namespace

numberCheck CheckInt(std::string_view text, int* value) {
  const scannedNumber n = ScanNumber(text, false);
  if (!n.any) return numberCheck::notNumber;
  if (n.over) return numberCheck::outOfRange;
  *value =
      static_cast<int>(n.negative ? -static_cast<std::int64_t>(n.magnitude) : static_cast<std::int64_t>(n.magnitude));
  return numberCheck::ok;
}

numberCheck CheckFloat(std::string_view text, float* value) {
  const scannedNumber n = ScanNumber(text, true);
  if (!n.any) return numberCheck::notNumber;
  // Ten fraction digits would wrap the divisor.
  if (n.over || n.fractionDigits > 9) return numberCheck::outOfRange;
  *value = ParseFloat(std::string(text));
  return numberCheck::ok;
}

const char* NumberCheckText(numberCheck check) {
  switch (check) {
    case numberCheck::ok:
      return "";
    case numberCheck::notNumber:
      return "is not a number";
    case numberCheck::outOfRange:
      return "is too large for the field";
  }
  return "";
}

}  // namespace vq
