// The rows of an open query by the texts of some of its columns, so that
// finding a row costs the same on average however many rows the query
// fetched. It finds what the query's Locate finds: whole values, byte by
// byte, letter case counting, NULL as the empty text.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace win {
class TZQuery;
}

namespace splitter {

class TQueryIndex {
 public:
  // Reads every row of `query`, whose cursor then stands past the last one.
  // Raises the query's EDatabaseError for an unknown column or a closed
  // query.
  TQueryIndex(win::TZQuery& query, const std::vector<std::string_view>& fields);

  // Whether a row holds `values` in the fields, in their order.
  bool Contains(const std::vector<std::string>& values) const;

 private:
  std::unordered_set<std::string> FKeys;
};

}  // namespace splitter
