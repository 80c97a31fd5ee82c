// PAKLINT's two reports: the text one for a person (summary line, one line per problem,
// errors first, colour only when asked, nothing from the pack reaching the terminal raw)
// and the JSON one for a build script, read back with a strict reader and checked field
// by field against the issue's shape.
#include <gtest/gtest.h>

#include "paklint/paklint.h"
#include "tests/paklint/json_reader.h"
#include "tests/paklint/pack_builder.h"

namespace {

PackReport lint(const std::string& bytes, const std::string& path) {
  return lint_pack_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
}

// Two errors and three warnings, one of them on a name with an escape sequence in it.
std::string troubled_pack() {
  return pack_bytes({{"Gfx/A.cfg", "1"}, {"a\x1b[0m.cfg", "2"}, {"gfx/a.lmp", pak::lmp(2, 2).substr(0, 9)},
                     {"gfx/b.lmp", pak::lmp(1, 1, 2)}}) +
         "pad";
}

TEST(PaklintText, ACleanPackIsOneLine) {
  const std::string bytes = pack_bytes(pak::clean_entries());
  EXPECT_EQ(report_text({lint(bytes, "id1/pak0.pak")}, false), "id1/pak0.pak: 14 entries, no problems\n");
  EXPECT_EQ(report_text({lint(pack_bytes({{"a.cfg", ""}}), "one.pak")}, false), "one.pak: 1 entry, no problems\n");
}

TEST(PaklintText, ASummaryThenErrorsThenWarnings) {
  const std::string text = report_text({lint(troubled_pack(), "t.pak")}, false);
  EXPECT_EQ(text,
            "t.pak: 4 entries, 2 errors, 3 warnings\n"
            "  error   name-control: index 1 \"a\\x1b[0m.cfg\": the name contains control characters: no game asks for "
            "such a name, and they garble listings\n"
            "  error   lmp-size: index 2 \"gfx/a.lmp\": a 2 x 2 picture needs 8 + 4 = 12 bytes, but the entry has 9: "
            "engines refuse it or read past its end\n"
            "  warning dead-space: 3 bytes in 1 gap belong to no entry, the header or the directory (at offset 290): "
            "engines ignore them; a rebuild drops them\n"
            "  warning name-uppercase: index 0 \"Gfx/A.cfg\": the name has upper-case letters: the original engine "
            "looks names up case-sensitively and the game asks for lower-case names (darkplaces ignores case)\n"
            "  warning lmp-size: index 3 \"gfx/b.lmp\": a 1 x 1 picture takes 8 + 1 = 9 bytes, but the entry has 11: "
            "engines ignore the 2 bytes after it\n");
}

TEST(PaklintText, NothingFromThePackReachesTheTerminalRaw) {
  std::string path = "odd\x07path\x9b.pak";
  for (const bool colour : {false, true}) {
    const std::string text = report_text({lint(troubled_pack(), path)}, colour);
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t c = uint8_t(text[i]);
      if (c == '\n') continue;
      if (c == 0x1b) {
        // Only the report's own colours.
        ASSERT_TRUE(colour) << "at " << i;
        const std::string rest = text.substr(i, 7);
        EXPECT_TRUE(rest.rfind("\033[0m", 0) == 0 || rest.rfind("\033[1m", 0) == 0 || rest.rfind("\033[1;31m", 0) == 0 ||
                    rest.rfind("\033[33m", 0) == 0 || rest.rfind("\033[32m", 0) == 0)
            << "at " << i;
        continue;
      }
      EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << int(c) << " at " << i;
    }
    EXPECT_NE(text.find("odd\\x07path\\x9b.pak"), std::string::npos);
  }
}

TEST(PaklintText, ColoursWhenAsked) {
  const std::string text = report_text({lint(troubled_pack(), "t.pak")}, true);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "\033[1mt.pak\033[0m: 4 entries, \033[1;31m2 errors\033[0m, \033[33m3 warnings\033[0m");
  EXPECT_NE(text.find("\n  \033[1;31merror  \033[0m name-control: "), std::string::npos);
  EXPECT_NE(text.find("\n  \033[33mwarning\033[0m dead-space: "), std::string::npos);
  EXPECT_EQ(report_text({lint(pack_bytes({}), "e.pak")}, true), "\033[1me.pak\033[0m: 0 entries, \033[32mno problems\033[0m\n");
}

TEST(PaklintText, AnUnreadablePackSaysSo) {
  const PackReport r = lint_pack_file("/nonexistent/dir/x.pak");
  EXPECT_TRUE(r.unreadable);
  EXPECT_EQ(report_text({r}, false),
            "/nonexistent/dir/x.pak: could not be read, 1 error\n"
            "  error   unreadable: cannot be read: No such file or directory\n");
}

const std::vector<std::string> PACK_KEYS = {"path", "entries", "problems"};
const std::vector<std::string> PROBLEM_KEYS = {"code", "severity", "entry", "name", "message"};

bool known_code(const std::string& code) {
  for (size_t i = 0; i < PROBLEM_CODE_COUNT; ++i)
    if (code == PROBLEM_CODES[i].code) return true;
  return false;
}

// Checks every pack and every problem of the document against the shape.
void check_shape(const json::Value& doc, size_t packs) {
  ASSERT_EQ(doc.kind, json::Value::object);
  ASSERT_EQ(doc.order, std::vector<std::string>{"packs"});
  ASSERT_EQ(doc["packs"].kind, json::Value::array);
  ASSERT_EQ(doc["packs"].items.size(), packs);
  for (const json::Value& p : doc["packs"].items) {
    ASSERT_EQ(p.order, PACK_KEYS);
    EXPECT_EQ(p["path"].kind, json::Value::string);
    ASSERT_EQ(p["entries"].kind, json::Value::number);
    EXPECT_EQ(p["entries"].n, double(uint64_t(p["entries"].n)));
    ASSERT_EQ(p["problems"].kind, json::Value::array);
    for (const json::Value& q : p["problems"].items) {
      ASSERT_EQ(q.order, PROBLEM_KEYS);
      EXPECT_TRUE(known_code(q["code"].s)) << q["code"].s;
      EXPECT_TRUE(q["severity"].s == "error" || q["severity"].s == "warning") << q["severity"].s;
      EXPECT_EQ(q["message"].kind, json::Value::string);
      EXPECT_FALSE(q["message"].s.empty());
      // An entry's problem has its index and its name; the pack's own have neither.
      if (q["entry"].kind == json::Value::null) {
        EXPECT_EQ(q["name"].kind, json::Value::null);
      } else {
        ASSERT_EQ(q["entry"].kind, json::Value::number);
        EXPECT_GE(q["entry"].n, 0);
        EXPECT_LT(q["entry"].n, p["entries"].n);
        EXPECT_EQ(q["name"].kind, json::Value::string);
      }
    }
  }
}

TEST(PaklintJson, TheDocumentHasTheIssuesShape) {
  const std::vector<PackReport> reports = {lint(pack_bytes(pak::clean_entries()), "clean.pak"),
                                           lint(troubled_pack(), "t.pak"), lint_pack_file("/nonexistent/x.pak")};
  const std::string text = report_json(reports);
  json::Value doc;
  json::Reader reader(text);
  ASSERT_TRUE(reader.read(doc)) << reader.error << "\n" << text;
  check_shape(doc, 3);
  const json::Value& packs = doc["packs"];
  EXPECT_EQ(packs[0]["path"].s, "clean.pak");
  EXPECT_EQ(packs[0]["entries"].n, 14);
  EXPECT_TRUE(packs[0]["problems"].items.empty());
  const json::Value& t = packs[1];
  EXPECT_EQ(t["entries"].n, 4);
  ASSERT_EQ(t["problems"].items.size(), 5u);
  EXPECT_EQ(t["problems"][0]["code"].s, "name-control");
  EXPECT_EQ(t["problems"][0]["severity"].s, "error");
  EXPECT_EQ(t["problems"][0]["entry"].n, 1);
  EXPECT_EQ(t["problems"][0]["name"].s, "a\x1b[0m.cfg");
  EXPECT_EQ(t["problems"][2]["code"].s, "dead-space");
  EXPECT_EQ(t["problems"][2]["entry"].kind, json::Value::null);
  EXPECT_EQ(t["problems"][2]["severity"].s, "warning");
  EXPECT_EQ(packs[2]["entries"].n, 0);
  EXPECT_EQ(packs[2]["problems"][0]["code"].s, "unreadable");
  EXPECT_EQ(report_json({}), "{\"packs\": []}\n");
}

// Names are bytes: valid UTF-8 passes as it is, any other byte stands for the character
// of its number, and quotes, backslashes and control characters are escaped.
TEST(PaklintJson, NamesSurviveAsText) {
  const std::string bytes = pack_bytes({{"caf\xe9\"\\\t.cfg", "1"},
                                        {"gfx/caf\xc3\xa9.lmp", pak::lmp(1, 1, 1)},
                                        {"gfx/x\xc3.lmp", pak::lmp(1, 1, 1)}});
  const std::string text = report_json({lint(bytes, "names.pak")});
  json::Value doc;
  json::Reader reader(text);
  ASSERT_TRUE(reader.read(doc)) << reader.error << "\n" << text;
  check_shape(doc, 1);
  std::map<int, std::string> names;
  for (const json::Value& q : doc["packs"][0]["problems"].items) names[int(q["entry"].n)] = q["name"].s;
  ASSERT_EQ(names.size(), 3u) << text;
  EXPECT_EQ(names[0], "caf\xc3\xa9\"\\\t.cfg");
  EXPECT_EQ(names[1], "gfx/caf\xc3\xa9.lmp");
  EXPECT_EQ(names[2], "gfx/x\xc3\x83.lmp");
  EXPECT_NE(text.find("\\u0009"), std::string::npos) << text;
}

}  // namespace
