// PAKLINT's two reports: the text one for a person (summary line, one line per problem,
// errors first, colour only when asked, nothing from the pack reaching the terminal raw)
// and the JSON one for a build script, read back with a strict JSON parser the project
// did not write and checked field by field against the shape the README gives.
#include <gtest/gtest.h>

#include "paklint/paklint.h"
#include "tests/paklint/pack_builder.h"
#include "tests/paklint/strict_json.h"

namespace {

// Builds packs in memory, checks them and compares both renderings of the result: the exact text,
// with and without colour, and the JSON as parsed back. lint takes a pack's bytes and the path to
// report them under, so no pack is written to disk; reports on an unreadable pack come from
// lint_pack_file instead. Several cases share troubled_pack, whose problems and their order are
// spelled out in the expectations, so a change to its entries changes those too. check_shape tests
// the general form of a JSON document, and its callers then test the values.
PackReport lint(const std::string& bytes, const std::string& path) {
  return lint_pack_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
}

// Two errors and three warnings, one of them on a name with an escape sequence in it.
std::string troubled_pack() {
  // The first picture needs 12 bytes and is cut to 9, an error; the second has 2 bytes too many, a
  // warning. The contents take 1 + 1 + 9 + 11 = 22 bytes after the 12-byte header and the
  // directory 4 * 64 = 256, so "pad" starts at 12 + 22 + 256 = 290, the offset the text report
  // must name.
  return pack_bytes({{"Gfx/A.cfg", "1"}, {"a\x1b[0m.cfg", "2"}, {"gfx/a.lmp", pak::lmp(2, 2).substr(0, 9)},
                     {"gfx/b.lmp", pak::lmp(1, 1, 2)}}) +
         "pad";
}

TEST(PaklintText, ACleanPackIsOneLine) {
  const std::string bytes = pack_bytes(pak::clean_entries());
  EXPECT_EQ(report_text({lint(bytes, "id1/pak0.pak")}, false), "id1/pak0.pak: 13 entries, no problems\n");
  // An entry without any bytes is no problem in itself, and a count of one takes the singular
  // "entry".
  EXPECT_EQ(report_text({lint(pack_bytes({{"a.cfg", ""}}), "one.pak")}, false), "one.pak: 1 entry, no problems\n");
}

TEST(PaklintText, ASummaryThenErrorsThenWarnings) {
  const std::string text = report_text({lint(troubled_pack(), "t.pak")}, false);
  // Within each severity the order is fixed too: the pack's own dead-space comes before the
  // warnings on entries, and those follow their index.
  EXPECT_EQ(text,
            "t.pak: 4 entries, 2 errors, 3 warnings\n"
            "  error   name-uppercase (quake): index 0 \"Gfx/A.cfg\": the name has upper-case letters: the original "
            "engine compares names exactly and the game asks for lower-case names, so it never finds this entry "
            "(darkplaces ignores case)\n"
            "  error   lmp-size (quake, darkplaces): index 2 \"gfx/a.lmp\": a 2 x 2 picture needs 8 + 4 = 12 bytes, but "
            "the entry has 9: engines refuse it or read past its end\n"
            "  warning dead-space (quake, darkplaces): 3 bytes in 1 gap belong to no entry, the header or the "
            "directory (at offset 290): engines ignore them; a rebuild drops them\n"
            "  warning name-control (quake, darkplaces): index 1 \"a\\x1b[0m.cfg\": the name contains control "
            "characters: engines serve it by its exact bytes, but no game asks for such a name, and they garble "
            "listings\n"
            "  warning lmp-size (quake, darkplaces): index 3 \"gfx/b.lmp\": a 1 x 1 picture takes 8 + 1 = 9 bytes, "
            "but the entry has 11: engines ignore the 2 bytes after it\n");
}

TEST(PaklintText, NothingFromThePackReachesTheTerminalRaw) {
  std::string path = "odd\x07path\x9b.pak";
  // Both passes are needed. The escape sequence in the entry's name is the same as the report's
  // own reset code, so with colour on it would pass as one of ours; only the pass without colour
  // shows that it was escaped.
  for (const bool colour : {false, true}) {
    const std::string text = report_text({lint(troubled_pack(), path)}, colour);
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t c = uint8_t(text[i]);
      if (c == '\n') continue;
      if (c == 0x1b) {
        // Only the report's own colours.
        ASSERT_TRUE(colour) << "at " << i;
        // Seven bytes hold the longest code, the bold red one; rfind with position 0 tests for a
        // prefix, so shorter codes match as well.
        const std::string rest = text.substr(i, 7);
        EXPECT_TRUE(rest.rfind("\033[0m", 0) == 0 || rest.rfind("\033[1m", 0) == 0 || rest.rfind("\033[1;31m", 0) == 0 ||
                    rest.rfind("\033[33m", 0) == 0 || rest.rfind("\033[32m", 0) == 0)
            << "at " << i;
        // Only the escape byte is skipped: the rest of a colour code is printable and passes the
        // range check below.
        continue;
      }
      EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << int(c) << " at " << i;
    }
    // The path is escaped like a name. 0x9b matters because some terminals take it as a one-byte
    // start of a control sequence.
    EXPECT_NE(text.find("odd\\x07path\\x9b.pak"), std::string::npos);
  }
}

TEST(PaklintText, ColoursWhenAsked) {
  const std::string text = report_text({lint(troubled_pack(), "t.pak")}, true);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "\033[1mt.pak\033[0m: 4 entries, \033[1;31m2 errors\033[0m, \033[33m3 warnings\033[0m");
  // The padding that makes "error" as wide as "warning" lies inside the colour codes, so the
  // columns line up with or without colour.
  EXPECT_NE(text.find("\n  \033[1;31merror  \033[0m name-uppercase (quake): "), std::string::npos);
  EXPECT_NE(text.find("\n  \033[33mwarning\033[0m dead-space (quake, darkplaces): "), std::string::npos);
  EXPECT_EQ(report_text({lint(pack_bytes({{"a.cfg", ""}}), "e.pak")}, true),
            "\033[1me.pak\033[0m: 1 entry, \033[32mno problems\033[0m\n");
}

TEST(PaklintText, AnUnreadablePackSaysSo) {
  const PackReport r = lint_pack_file("/nonexistent/dir/x.pak");
  EXPECT_TRUE(r.unreadable);
  EXPECT_EQ(report_text({r}, false),
            "/nonexistent/dir/x.pak: could not be read, 1 error\n"
            "  error   unreadable (quake, darkplaces): cannot be read: No such file or directory\n");
}

const std::vector<std::string> PACK_KEYS = {"path", "entries", "problems"};
// Compared as whole vectors, so a key added to the report or dropped from it fails until this list
// follows.
const std::vector<std::string> PROBLEM_KEYS = {"code", "severity", "engines", "entry", "name", "message"};

bool known_code(const std::string& code) {
  for (size_t i = 0; i < PROBLEM_CODE_COUNT; ++i)
    if (code == PROBLEM_CODES[i].code) return true;
  return false;
}

// Checks every pack and every problem of the document against the shape.
void check_shape(const Json& doc, size_t packs) {
  // A failed ASSERT leaves only this function, and the calling test carries on. The key checks
  // come before the values are read, so a missing key is reported as a wrong shape.
  ASSERT_TRUE(doc.is_object()) << doc.type_name();
  ASSERT_EQ(keys_of(doc), std::vector<std::string>{"packs"});
  ASSERT_TRUE(doc.at("packs").is_array()) << doc.at("packs").type_name();
  ASSERT_EQ(doc.at("packs").size(), packs);
  for (const Json& p : doc.at("packs")) {
    ASSERT_EQ(keys_of(p), PACK_KEYS);
    EXPECT_TRUE(p.at("path").is_string()) << p.at("path").type_name();
    ASSERT_TRUE(p.at("entries").is_number()) << p.at("entries").type_name();
    // Holds for whole numbers only: 2.5 would become 2 on the way through the integer and no
    // longer be equal.
    EXPECT_EQ(p.at("entries").get<double>(), double(p.at("entries").get<uint64_t>()));
    ASSERT_TRUE(p.at("problems").is_array()) << p.at("problems").type_name();
    for (const Json& q : p.at("problems")) {
      ASSERT_EQ(keys_of(q), PROBLEM_KEYS);
      const std::string code = q.at("code").get<std::string>(), severity = q.at("severity").get<std::string>();
      EXPECT_TRUE(known_code(code)) << code;
      EXPECT_TRUE(severity == "error" || severity == "warning") << severity;
      // The families it affects: quake, darkplaces or both, in that order.
      const Json& engines = q.at("engines");
      EXPECT_TRUE(engines == Json::parse(R"(["quake"])") || engines == Json::parse(R"(["darkplaces"])") ||
                  engines == Json::parse(R"(["quake", "darkplaces"])"))
          << engines.dump();
      EXPECT_TRUE(q.at("message").is_string()) << q.at("message").type_name();
      EXPECT_FALSE(q.at("message").get<std::string>().empty());
      // An entry's problem has its index and its name; the pack's own have neither.
      if (q.at("entry").is_null()) {
        EXPECT_TRUE(q.at("name").is_null()) << q.at("name").type_name();
      } else {
        ASSERT_TRUE(q.at("entry").is_number()) << q.at("entry").type_name();
        EXPECT_GE(q.at("entry").get<double>(), 0);
        // With 0 entries, as for an unreadable pack, no index can pass, so such a pack's problems
        // must have a null entry.
        EXPECT_LT(q.at("entry").get<double>(), p.at("entries").get<double>());
        EXPECT_TRUE(q.at("name").is_string()) << q.at("name").type_name();
      }
    }
  }
}

TEST(PaklintJson, TheDocumentHasTheReadmesShape) {
  // One report without problems, one with both severities and one for a pack that could not be
  // opened, whose entry count is 0.
  const std::vector<PackReport> reports = {lint(pack_bytes(pak::clean_entries()), "clean.pak"),
                                           lint(troubled_pack(), "t.pak"), lint_pack_file("/nonexistent/x.pak")};
  const std::string text = report_json(reports);
  Json doc;
  ASSERT_TRUE(parses_strictly(text, doc)) << text;
  check_shape(doc, 3);
  const Json& packs = doc.at("packs");
  EXPECT_EQ(packs.at(0).at("path").get<std::string>(), "clean.pak");
  EXPECT_EQ(packs.at(0).at("entries").get<double>(), 13);
  EXPECT_TRUE(packs.at(0).at("problems").empty());
  const Json& t = packs.at(1);
  EXPECT_EQ(t.at("entries").get<double>(), 4);
  const Json& problems = t.at("problems");
  ASSERT_EQ(problems.size(), 5u);
  EXPECT_EQ(problems.at(0).at("code").get<std::string>(), "name-uppercase");
  EXPECT_EQ(problems.at(0).at("severity").get<std::string>(), "error");
  EXPECT_EQ(problems.at(0).at("engines"), Json::parse(R"(["quake"])"));
  EXPECT_EQ(problems.at(0).at("entry").get<double>(), 0);
  EXPECT_EQ(problems.at(0).at("name").get<std::string>(), "Gfx/A.cfg");
  EXPECT_EQ(problems.at(2).at("code").get<std::string>(), "dead-space");
  EXPECT_TRUE(problems.at(2).at("entry").is_null());
  EXPECT_EQ(problems.at(2).at("severity").get<std::string>(), "warning");
  EXPECT_EQ(problems.at(2).at("engines"), Json::parse(R"(["quake", "darkplaces"])"));
  // Unlike the text report, the JSON gives back the name's real bytes: the parser undoes the
  // escape.
  EXPECT_EQ(problems.at(3).at("name").get<std::string>(), "a\x1b[0m.cfg");
  EXPECT_EQ(packs.at(2).at("entries").get<double>(), 0);
  EXPECT_EQ(packs.at(2).at("problems").at(0).at("code").get<std::string>(), "unreadable");
  EXPECT_EQ(report_json({}), "{\"packs\": []}\n");
}

// Names are bytes: valid UTF-8 passes as it is, any other byte stands for the character
// of its number, and quotes, backslashes and control characters are escaped.
TEST(PaklintJson, NamesSurviveAsText) {
  // Names appear only with a problem, so each entry has one: a tab in the first name, and one byte
  // too many after the 9 bytes of each picture.
  const std::string bytes = pack_bytes({{"caf\xe9\"\\\t.cfg", "1"},
                                        {"gfx/caf\xc3\xa9.lmp", pak::lmp(1, 1, 1)},
                                        {"gfx/x\xc3.lmp", pak::lmp(1, 1, 1)}});
  const std::string text = report_json({lint(bytes, "names.pak")});
  Json doc;
  ASSERT_TRUE(parses_strictly(text, doc)) << text;
  check_shape(doc, 1);
  // Keyed by index, so several problems of one entry leave one name. The pack itself must have no
  // problem, as a null entry has no number to read.
  std::map<int, std::string> names;
  for (const Json& q : doc.at("packs").at(0).at("problems"))
    names[int(q.at("entry").get<double>())] = q.at("name").get<std::string>();
  ASSERT_EQ(names.size(), 3u) << text;
  // 0xe9 before a quote is not valid UTF-8, so it becomes character U+00E9, written c3 a9. The
  // lone c3 in the third name likewise becomes U+00C3, written c3 83, while the second name's
  // valid pair stays as it is.
  EXPECT_EQ(names[0], "caf\xc3\xa9\"\\\t.cfg");
  EXPECT_EQ(names[1], "gfx/caf\xc3\xa9.lmp");
  EXPECT_EQ(names[2], "gfx/x\xc3\x83.lmp");
  // Looks at the raw text, because a parser returns the same tab for the short escape and for this
  // one.
  EXPECT_NE(text.find("\\u0009"), std::string::npos) << text;
}

}  // namespace
