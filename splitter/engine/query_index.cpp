#include "splitter/engine/query_index.h"

#include "platform/db.h"

namespace splitter {

namespace {

// Each value after its length, so that no two lists of values share a key.
std::string KeyOf(const std::vector<std::string>& values) {
  std::string key;
  for (const std::string& value : values) {
    key += std::to_string(value.size());
    key += ':';
    key += value;
  }
  return key;
}

}  // namespace

TQueryIndex::TQueryIndex(win::TZQuery& query, const std::vector<std::string_view>& fields) {
  // An unknown column raises even when no row came.
  for (const std::string_view field : fields) query.FieldByName(field);
  FKeys.reserve(static_cast<std::size_t>(query.RecordCount()));
  std::vector<std::string> values(fields.size());
  for (query.First(); !query.Eof(); query.Next()) {
    for (std::size_t i = 0; i < fields.size(); ++i) values[i] = query.FieldByName(fields[i]);
    FKeys.insert(KeyOf(values));
  }
}

bool TQueryIndex::Contains(const std::vector<std::string>& values) const {
  return FKeys.contains(KeyOf(values));
}

}  // namespace splitter
