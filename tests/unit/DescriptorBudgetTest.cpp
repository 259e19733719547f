#include <gtest/gtest.h>

#include "cli/DescriptorBudget.h"

// What runs at once is what the limit holds, and never nothing: a list with no query
// slot would wait forever.
TEST(DescriptorBudget, RunsWhatTheLimitHoldsAndAlwaysOne) {
  struct Case {
    const char* name;
    std::uint64_t limit, inUse;
    unsigned wanted, atOnce;
  };
  const unsigned per = DescriptorBudget::kPerQuery;
  const unsigned margin = DescriptorBudget::kMargin;
  const Case cases[] = {
      {"room for all", 1024, 4, 16, 16},
      {"the usual soft limit, the most asked for", 1024, 4, 256, (1024 - 4 - margin) / per},
      {"exactly room for the last one", 4 + margin + 3 * per, 4, 8, 3},
      {"one descriptor short of it", 4 + margin + 3 * per - 1, 4, 8, 2},
      {"no room at all still asks one at a time", 8, 4, 256, 1},
      {"more open than the limit", 100, 500, 4, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DescriptorBudget::QueriesWithin(c.limit, c.inUse, c.wanted), c.atOnce) << c.name;
}
