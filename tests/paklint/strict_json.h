// PAKLINT's --json output read back by nlohmann's JSON parser (Debian's
// nlohmann-json3-dev), a reader the project did not write: anything RFC 8259 does not
// allow (a trailing comma, a comment, a raw control character or invalid UTF-8 in a
// string, text after the document) makes the parse fail. An object that names a key
// twice fails too; the parser alone would keep the last one. Objects keep their keys in
// the order written, so a test can check the order of the fields.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

// True, with `doc` set, when `text` is exactly one JSON document and no object in it
// repeats a key; else the parser's or the key check's reason.
inline testing::AssertionResult parses_strictly(const std::string& text, Json& doc) {
  std::vector<std::set<std::string>> open_objects;
  const Json::parser_callback_t no_repeated_keys = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) open_objects.emplace_back();
    if (event == Json::parse_event_t::object_end) open_objects.pop_back();
    if (event == Json::parse_event_t::key && !open_objects.back().insert(parsed.get<std::string>()).second)
      throw std::runtime_error("repeated key \"" + parsed.get<std::string>() + "\"");
    return true;
  };
  try {
    doc = Json::parse(text, no_repeated_keys);
  } catch (const std::exception& e) {
    return testing::AssertionFailure() << "not strict JSON: " << e.what();
  }
  return testing::AssertionSuccess();
}

// An object's keys in the order written.
inline std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}
