#pragma once
// Numbers written as text in content fields and in the save file, read the way the
// definition reader has always read them.
#include <string>
#include <string_view>

namespace vq {

// Leading spaces (not tabs), an optional sign, decimal digits up to the first other byte;
// no digits gives 0. 32-bit arithmetic that wraps on overflow.
int ParseInt(const char* text);
int ParseInt(const std::string& text);
// Like ParseInt, then a point and more digits into the same 32-bit integer, which is then
// divided once, in single precision, by 10 to the number of fraction digits: at most nine
// significant digits in all.
// A second point ends the number.
float ParseFloat(const char* text);
float ParseFloat(const std::string& text);

// Numbers checked against their type, for loaders that report content errors. ParseInt and
// ParseFloat take what the leading digits give (trailing text such as a remark is ignored)
// and wrap past 32 bits; these say when the text cannot be the number it stands for.
enum class numberCheck {
  ok,
  notNumber,   // no digit before the first other byte: "abc", "", "-", "."
  outOfRange,  // the digits do not fit the type: ParseInt or ParseFloat would wrap
};
// With ok, value is what ParseInt (ParseFloat) gives for the text; otherwise it is untouched.
numberCheck CheckInt(std::string_view text, int* value);
// A real fits when all its digits, before and after the point, make at most 2147483647 (one
// more when negative) and it has at most nine digits after the point.
numberCheck CheckFloat(std::string_view text, float* value);
// "is not a number", "is too large for the field" ("" for ok), for messages.
const char* NumberCheckText(numberCheck check);

}  // namespace vq
