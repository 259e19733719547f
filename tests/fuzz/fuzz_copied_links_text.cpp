// A copied text comes from any program: whatever it holds, every address listed is one a
// query asks, each once, within the bounds.
#include <cstdint>
#include <string_view>

#include "CopiedLinksChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  copied_links_checks::CheckBothChoices(std::string_view(reinterpret_cast<const char*>(data), size),
                                        &CopiedLinks::FromText);
  return 0;
}
