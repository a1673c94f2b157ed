#ifndef KELBO_DECIMAL_CONVERSION_H
#define KELBO_DECIMAL_CONVERSION_H

#include <cstdint>

// How many characters after the leading white space the conversion examines, at most.
constexpr int conversion_window = 32767;

// Reads a decimal whole number from the start of `text` into `variable`, the way the
// command line's arguments are read:
//  - leading space, tab, line feed, vertical tab, form feed and carriage return are skipped;
//  - one '+' or '-' may stand directly before the first digit;
//  - digits are read up to the first other character, within conversion_window characters
//    (the sign and leading zeros count);
//  - a value V below 2^64 is stored as V (negated after '-') modulo 2^32, read as a signed
//    32-bit number; a value of 2^64 or more stores -1, or 0 after '-'.
// When no digit is read, `variable` is left as it was.
void convert_decimal(const char *text, std::int32_t *variable);

#endif
