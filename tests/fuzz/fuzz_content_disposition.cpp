// A Content-Disposition comes from whatever server the user names, and the name it gives
// is shown and may be saved under: whatever the bytes, a name that comes out is one UTF-8
// name of at most 255 bytes, never a path, with no control byte and no blank at either
// end, and reading it again as a name leaves it as it is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "net/ContentDisposition.h"
#include "net/SafeFileName.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void Check(const std::optional<std::string>& name) {
  if (!name) return;
  if (name->empty() || *name == "." || *name == "..") Fail("no name given as one");
  if (name->size() > SafeFileName::kLongestName) Fail("a name past the longest");
  if (!SafeFileName::IsUtf8(*name)) Fail("a name that is no UTF-8");
  if (name->find_first_of("/\\") != std::string::npos) Fail("a path");
  for (const char c : *name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Fail("a control byte");
  if (name->front() == ' ' || name->back() == ' ') Fail("a blank at an end");
  if (SafeFileName::From(*name) != name) Fail("a name that changes when read again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  Check(ContentDisposition::FileName(value));
  Check(SafeFileName::From(value));
  return 0;
}
