#pragma once

#include <cstdint>
#include <string>

// A count of bytes that may pass 2^64 - 1: a folder's total or a list's is the sum of many
// 64-bit sizes, and a sum that wrapped would be a plainly wrong size. 128 bits hold the sum
// of 2^64 sizes of 2^64 - 1 bytes each.
__extension__ typedef unsigned __int128 ByteTotal;

// The number in decimal digits, exactly.
std::string ExactDigits(ByteTotal bytes);
