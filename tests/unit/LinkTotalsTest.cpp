#include <gtest/gtest.h>

#include "links/LinkTotals.h"

namespace {

SizeQueryReport WithSize(std::optional<ByteTotal> size) {
  SizeQueryReport report;
  report.size = size;
  return report;
}

// The total counts only what has a size; the fit line compares it with the room left, a
// total exactly the free space fitting, and says nothing where the room is not known.
TEST(LinkTotals, TheTotalAndWhetherItFits) {
  LinkTotals totals;
  EXPECT_EQ(totals.TotalLine("%s (%s) in %s", "; %s none", true), "0 B (0) in 0");
  for (const auto size : {std::optional<ByteTotal>(5'000'000'000), std::optional<ByteTotal>(), std::optional<ByteTotal>(0)})
    totals.Add(WithSize(size));
  EXPECT_EQ(totals.TotalLine("%s (%s) in %s", "; %s none", true), "4.66 GiB (5 000 000 000) in 2; 1 none");
  EXPECT_EQ(totals.TotalLine("%s (%s) in %s", "; %s none", false), "4.66 GiB (5000000000) in 2; 1 none");
  const struct {
    std::optional<std::uint64_t> free;
    std::string line;
  } cases[] = {
      {std::nullopt, ""},
      {5'000'000'000, "fits /d 4.66 GiB"},
      {4'999'999'999, "not /d 4.66 GiB"},
      {80ull << 30, "fits /d 80.0 GiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(totals.FitLine("fits %s %s", "not %s %s", "/d", c.free), c.line);
}

}  // namespace
