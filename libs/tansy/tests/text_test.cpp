#include <gmock/gmock.h>
#include <tansy/dictionary.h>
#include <tansy/duration.h>
#include <tansy/encoding.h>
#include <tansy/files.h>
#include <tansy/md5.h>
#include <tansy/parse.h>
#include <tansy/text.h>
#include <tansy/uri.h>
#include <tansy/uuid.h>

namespace tansy {
namespace {

using testing::ElementsAre;
using testing::Pair;

TEST(Text, SplitsAndTrims) {
  EXPECT_THAT(split("a,, ;b ", ",;", false, true), ElementsAre("a", "", "b"));
  EXPECT_THAT(split("a,,", ",", true), ElementsAre("a", "", ""));
  EXPECT_THAT(split("", ",", true), ElementsAre(""));
  EXPECT_THAT(split("", ","), ElementsAre());
  EXPECT_THAT(split_pair("a = b=c", "=", false, true), Pair("a", "b=c"));
  EXPECT_THAT(split_pair("=a", "="), Pair("a", ""));
  EXPECT_THAT(split_pair("=a", "=", true), Pair("", "a"));
  EXPECT_EQ(trim(" \t "), "");
  EXPECT_EQ(trim_ends("\"\"a\"", "\""), "\"a");
  EXPECT_EQ(trim_alphanumeric("a_1.\xe9-B"), "a1B");
  EXPECT_EQ(replace("a", "aa", "banana"), "baanaanaa");
  EXPECT_EQ(filename_without_extension("a.d/b.tar.gz"), "b.tar");
  EXPECT_EQ(filename_without_extension("a.d\\.rc"), "");
}

TEST(Text, WildcardsMatchTheWholeText) {
  for (const auto* pattern : {"*", "/a/*", "/?/b.json", "*b*n", "**.json*"}) {
    EXPECT_TRUE(wildcard_match("/a/b.json", pattern)) << pattern;
  }
  for (const auto* pattern : {"", "/a", "/A/*", "*.js", "/a/b.json?"}) {
    EXPECT_FALSE(wildcard_match("/a/b.json", pattern)) << pattern;
  }
}

TEST(Text, Encodings) {
  EXPECT_EQ(cat(true, ' ', std::uint8_t{7}, ' ', 0.1f, static_cast<const char*>(nullptr)),
            "true 7 0.1");
  EXPECT_EQ(cat(to_byte_size(1023), to_byte_size(1536), to_byte_size(3 << 20)),
            "1023B1.50KB3.00MB");
  EXPECT_EQ(join_hex(slurp_bytes("\x01\xff"), " ", "0x"), "0x01 0xff");
  EXPECT_EQ(encode_base64("f") + encode_base64("fo") + encode_base64("\xff\xfe\xfd"),
            "Zg==Zm8=//79");
  EXPECT_EQ(md5_hash_string("abc"), "kAFQmDzST7DWlj99KOF/cg==");
  EXPECT_EQ(md5_hash("abcdef", 3), md5_hash("abc"));
  EXPECT_THAT(make_uuid().to_string(),
              testing::MatchesRegex("[0-9a-f]{8}(-[0-9a-f]{4}){4}[0-9a-f]{8}"));
}

TEST(Parse, NeedsTheWholeTextInRange) {
  for (const auto* text : {"", "-1", "65536", "12ab", " 1", "1.0", "+-0"}) {
    EXPECT_EQ(try_parse_or<std::uint16_t>(text, 7), 7) << text;
  }
  for (const auto* text : {"nan", "inf", "1e99", "0.1x"})
    EXPECT_EQ(try_parse_or(text, 7.f), 7) << text;
  EXPECT_EQ(try_parse_or("+12", 0), 12);
  EXPECT_EQ(try_parse_or("-.25", 0.f), -0.25f);
  for (const auto* text : {"Yes", "ON", "t", "-2"}) EXPECT_TRUE(try_parse_or(text, false)) << text;
  for (const auto* text : {"N", "off", "0"}) EXPECT_FALSE(try_parse_or(text, true)) << text;

  unsigned number = 0;
  EXPECT_TRUE(try_parse_prefix(" 12ab", &number));
  for (const auto* text : {"pv5", "-1", "4294967296"})
    EXPECT_FALSE(try_parse_prefix(text, &number));
  EXPECT_EQ(number, 12u);
}

TEST(Uri, KeepsItsTextAndFallsBackToAFileName) {
  const auto socket = make_uri("IPC:///run/a%20b/zmq.sock");
  EXPECT_EQ(socket->to_string(), "IPC:///run/a%20b/zmq.sock");
  EXPECT_EQ(socket->scheme(), "ipc");
  EXPECT_EQ(socket->file_path(), "/run/a b/zmq.sock");
  EXPECT_EQ(make_uri("/tmp/a b")->to_string(), "file:///tmp/a%20b");
  EXPECT_EQ(encode_uri_component("a b/~", true), "a+b%2F~");
  EXPECT_EQ(decode_uri_component("a+%2f%zz%"), "a+/%zz%");
}

TEST(Duration, ReadsAndWritesIso8601) {
  const std::pair<const char*, Duration> cases[] = {
      {"PT0S", Seconds(0)},   {"PT4S", Seconds(4)},         {"-PT1M30S", Seconds(-90)},
      {"PT15M", Minutes(15)}, {"P1DT1H", Minutes(25 * 60)}, {"P2D", Minutes(48 * 60)}};
  for (const auto& [text, duration] : cases) {
    EXPECT_EQ(Duration::from(text, {}), duration);
    EXPECT_EQ(duration.to_string(0), text);
  }
  EXPECT_EQ(Duration::from("PT0.25S", {}).to_string(3), "PT0.250S");
  for (const auto* text : {"", "4", "4s", "P", "PT", "PT4", "PTS", "PT1S1M", "P1H", "PT-1S",
                           "infinity", "P300Y", "PT99999999999999999999999999999999999999999S"}) {
    EXPECT_TRUE(Duration::from(text, {}).is_not_initialized()) << text;
  }
}

TEST(Duration, SpecialStatesSurviveArithmetic) {
  const Duration forever(TimeConcept::positive_infinity);
  EXPECT_EQ((forever - Seconds(1)).to_string(), "infinity");
  EXPECT_EQ((Seconds(1) - forever).to_string(), "negative infinity");
  EXPECT_EQ(Seconds(9'000'000'000) + Seconds(9'000'000'000), forever);
  EXPECT_TRUE((forever - forever).is_not_initialized());
  EXPECT_TRUE(-forever < Seconds(-1) && Seconds(1) < forever);
  EXPECT_FALSE(Duration() < Seconds(1) || Duration() > Seconds(1));
}

TEST(Dictionary, ConvertsOnReadingAndClonesApart) {
  Dictionary values;
  EXPECT_TRUE(values.set("n.text", " 12ab"));
  EXPECT_TRUE(values.set("n.big", 0));
  EXPECT_FALSE(values.set("n.big", std::int64_t{1} << 32));
  values.set("flag", true);
  values.set("half", -1.5);

  EXPECT_EQ(values.get("n.text", 0), 12);
  EXPECT_EQ(values.get("n.big", -1), -1);
  EXPECT_EQ(values.get("n.big", ""), "4294967296");
  EXPECT_EQ(values.get("half", 0), -1);
  EXPECT_EQ(values.get("flag", ""), "true");
  EXPECT_TRUE(values.get_bool("absent", true));

  const auto numbers = values.clone("n.*");
  values.clear();
  EXPECT_THAT(numbers->keys(), ElementsAre("n.big", "n.text"));
}

}  // namespace
}  // namespace tansy
