#pragma once

#include <optional>
#include <string>

struct QueryRequest;

// The window's login files, read on the query's thread as a query starts, so that a change
// made to them counts from the next query on.
class LoginFiles {
 public:
  // What the request's files hold, into its connection: the .netrc where it is there, the
  // cookie file's cookies. The path of the first that cannot be read, if any.
  static std::optional<std::string> Take(QueryRequest& request);
};
