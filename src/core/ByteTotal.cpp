/*
 * Builds the digits lowest first; the do-while still writes "0" for zero.
 */
#include "core/ByteTotal.h"

std::string ExactDigits(ByteTotal bytes) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(bytes % 10)));
    bytes /= 10;
  } while (bytes != 0);
  return digits;
}
