#pragma once

#include <string>

// Why an address was not asked, as one line for standard error:
// "quorvane-size: ADDRESS: not asked: https addresses are asked only with --https".
std::string NotAskedLine(const std::string& address);
