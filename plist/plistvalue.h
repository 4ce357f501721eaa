#pragma once
// The values of a property-list descriptor's frames: numbers as written in
// <integer> and <real>, and the brace strings "{a,b}" and "{{x,y},{w,h}}" that hold
// points, sizes and rectangles. Portable.
//
// A number is an optional sign, decimal digits with an optional fraction (".5" and
// "5." count), and an optional exponent; white space may stand around it, so
// "{{1, 167}, {39, 38}}" reads as well as "{{1,167},{39,38}}". Anything else makes the
// whole value unreadable, and the reader then leaves the field out.

#include <string_view>

namespace plistvalue {

struct Number {
    double value = 0;   // as near as a double gets
    int truncated = 0;  // the integer part (cut toward zero), clamped to the int range
};

bool ParseNumber(std::string_view text, Number& out);
// "{a,b}"
bool ParsePair(std::string_view text, Number out[2]);
// "{{a,b},{c,d}}"
bool ParseRect(std::string_view text, Number out[4]);

// A double cut toward zero, clamped to the int range (NaN gives 0).
int TruncateToInt(double value);
// A double rounded to the nearest int, halves away from zero, clamped to the int range.
int RoundToInt(double value);

}  // namespace plistvalue
