#include <gmock/gmock.h>
#include <tansy/cli/cli.h>

#include <filesystem>
#include <fstream>

namespace tansy::v2 {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;
using Text = Option<std::string>;

/// The words of a line, as a program receives them.
struct Argv {
  explicit Argv(const std::string& line) : words(split(line, " ")) {
    for (const auto& word : words) pointers.push_back(word.c_str());
  }

  std::vector<std::string> words;
  std::vector<const char*> pointers;
};

std::string refusal_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const ArgException& error) {
    return error.what();
  }
  return "accepted";
}

ArgCollection parse(const ArgParser& parser, const std::string& line) {
  const Argv argv("program " + line);
  return parser.parse(argv.pointers.size(), argv.pointers.data());
}

ArgParser sample_parser() {
  return ArgParser()
      .add(Text("path", "where").positional().required())
      .add(Text("data", "what").positional())
      .add(Option<int>("count", "how often").default_value(1))
      .add(Option<bool>("fork", "detach").implicit_value(true))
      .add(Option<void>("verbose", 'v', "say more"));
}

std::string summary_of(const ArgCollection& parsed) {
  std::vector<std::string> parts;
  for (const auto* name : {"path", "--data"}) {
    if (parsed.has(name)) parts.push_back(parsed.get(name).as<std::string>());
  }
  parts.push_back(to_string(parsed.get("count").as<int>()));
  if (parsed.has("fork")) parts.push_back(to_string(parsed.get("fork").as<bool>()));
  if (parsed.has("verbose")) parts.emplace_back("verbose");
  return join(parts, " ");
}

TEST(ArgParser, ReadsEveryFormOfAnOption) {
  for (const auto& [line, expected] :
       std::map<std::string, std::string>{{"/a b", "/a b 1"},
                                          {"--path=/a?format=json --count 3", "/a?format=json 3"},
                                          {"b --path /a", "/a b 1"},
                                          {"/a -5 --count -2", "/a -5 -2"},
                                          {"--fork /a", "/a 1 true"},
                                          {"/a --fork=false -v", "/a 1 false verbose"},
                                          {"/a --count --verbose", "/a 1 verbose"},
                                          {"-- --count -v", "--count -v 1"},
                                          {"--help", "1"}}) {
    EXPECT_EQ(summary_of(parse(sample_parser(), line)), expected) << line;
  }
}

TEST(ArgParser, NamesWhatIsWrongWithALine) {
  for (const auto& [line, expected] : std::map<std::string, std::string>{
           {"", "missing required argument: path"},
           {"/a b c", "unexpected argument: c"},
           {"/a --frob", "unknown option: --frob"},
           {"/a -x", "unknown option: -x"},
           {"/a --data", "missing value for option: data"},
           {"/a -v -v", "option given more than once: verbose"},
           {"/a --count=3x", "Option count does not convert to specified type"},
           {"/a --verbose=1", "Option verbose does not accept a value"}}) {
    EXPECT_EQ(refusal_of([text = line] { parse(sample_parser(), text); }), expected) << line;
  }
  const auto parsed = parse(sample_parser(), "/a");
  EXPECT_EQ(refusal_of([&] { (void)parsed.get("--data"); }), "option not found: --data");
  EXPECT_EQ(refusal_of([&] { (void)parsed.get("path").as<int>(); }), "bad any_cast");
}

TEST(ArgParser, RefusesContradictoryDeclarations) {
  const std::string required = "Option a cannot be required and have a default value";
  const std::string implicit = "Option a cannot have both a default and an implicit value";
  EXPECT_EQ(refusal_of([] { Text("a", "").default_value("").required(); }), required);
  EXPECT_EQ(refusal_of([] { Text("a", "").required().default_value(""); }), required);
  EXPECT_EQ(refusal_of([] { Text("a", "").default_value("").implicit_value(""); }), implicit);
  EXPECT_EQ(refusal_of([] { Text("a", "").implicit_value("").default_value(""); }), implicit);
  EXPECT_EQ(refusal_of([] { sample_parser().add(Text("path", "")); }),
            "duplicate commad line argument option: \"path\"");
  EXPECT_EQ(refusal_of([] { sample_parser().add(Text("value", 'v', "")); }),
            "duplicate commad line argument option abbreviation: \"v\"");
  EXPECT_EQ(refusal_of([] { ProgramLeaf("a", "").add_completer("b", {}); }),
            "unknown command line argument option: \"b\"");
}

struct JoinWithComma {
  static std::string merge(const std::string& a, const std::string& b) { return a + ',' + b; }
};

TEST(ArgParser, MergesRepeatsAndKeepsGroupsApart) {
  using List = Option<std::string, tansy_internal::Serdes<std::string>, JoinWithComma>;
  const Group reading{"reading"};
  const Group writing{"writing"};
  auto parser = sample_parser();
  parser.add(List("in", "").multitoken(2), &reading).add(Text("out", "").repeatable(), &writing);

  const auto parsed = parse(parser, "--in a b c");
  EXPECT_EQ(parsed.get("in").as<std::string>(), "a,b");
  EXPECT_EQ(parsed.get("path").as<std::string>(), "c");
  EXPECT_EQ(parse(parser, "/a --out b --out c").count("out"), 2u);
  EXPECT_THROW(parse(parser, "/a --in b --out c"), ArgException);
}

TEST(ArgParser, ShowsADurationWithTheDecimalsItNeeds) {
  using Serdes = tansy_internal::Serdes<Duration>;
  for (const char* text : {"PT3S", "PT1.5S", "PT1.250S", "PT0.000250S", "PT0.000000250S"}) {
    Duration duration;
    ASSERT_TRUE(Serdes::deserialize(text, duration)) << text;
    EXPECT_EQ(Serdes::serialize(duration), text);
  }
}

std::string run(const std::string& line, const std::string& version = "1.0") {
  const Cli cli(version,
                ProgramLeaf("get", "read")
                    .add(Text("path", "where").positional().required())
                    .add(Option<TraceLevel>("level", "how much").default_value(TraceLevel::info))
                    .add(Option<void>("verbose", 'v', "say more"))
                    .add_completer("level", LogLevelOptionCompleter())
                    .set_body([](const ArgCollection&) { return 7; }),
                ProgramLeaf("gap", "nothing"));
  const Argv argv("/bin/tool.exe " + line);
  int status = -1;
  testing::internal::CaptureStdout();
  const auto refusal =
      refusal_of([&] { status = cli(argv.pointers.size(), argv.pointers.data()); });
  const auto output = testing::internal::GetCapturedStdout();
  return status < 0 ? refusal : cat(output, status);
}

TEST(Cli, DispatchesOnTheFirstWord) {
  for (const auto* line : {"", "help", "--help"}) {
    EXPECT_EQ(run(line),
              "Usage: tool <operation> [options]\nOperations:\n"
              "  version  show the version\n  get      read\n  gap      nothing\n0");
  }
  EXPECT_EQ(run("--version"), "1.0\n0");
  EXPECT_EQ(run("version", ""), "Unknown command: version");
  EXPECT_EQ(run("get /a"), "7");
  EXPECT_EQ(run("gap"), "1");
  EXPECT_EQ(run("get --help"),
            "Usage: tool get [options] <path>\nOptions:\n"
            "      --help           show this help\n"
            "      --level <value>  how much (default: info)\n"
            "      --path <value>   where (required)\n"
            "  -v, --verbose        say more\n0");
}

TEST(Cli, CompletesOperationsOptionsAndValues) {
  const std::string all_options = "--help --level --path --verbose";
  const struct {
    std::int32_t cword;
    std::string words;
    std::string expected;
  } cases[] = {
      {1, "tool", "gap get"},
      {1, "tool ge", "get"},
      {3, "tool get --level e", "error extreme"},
      {4, "tool get --level --frob w", "warning"},
      {4, "tool get --level info --p", "--path"},
      {3, "tool get --verbose", all_options},
      {3, "tool get --help --v", "--verbose"},
      {3, "tool get --path", ""},
      {2, "tool frob", ""},
      {2, "tool", ""},
      {0, "tool get", ""},
      {INT32_MIN, "tool get", ""},
      {INT32_MAX, "tool get", all_options},
  };
  for (const auto& [cword, words, expected] : cases) {
    EXPECT_EQ(run(cat("_completion --CWORD ", cword, " --LINE x --POINT 0 -- ", words)),
              expected + "\n0")
        << words;
  }
  EXPECT_EQ(run("_completion --CWORD=2 --LINE=x --POINT=0"), "\n0");
  EXPECT_EQ(run("_completion"), "option not found: CWORD");
}

TEST(Cli, CompletesFileNames) {
  std::filesystem::create_directories("/tmp/fonts/digital");
  std::ofstream("/tmp/fonts/dot.bin");
  const auto complete = [](const std::string& word) {
    return FileSystemOptionCompleter()({1, "", 0, {"--", "tool", word}});
  };
  EXPECT_THAT(complete("/tmp/fonts/"),
              UnorderedElementsAre("/tmp/fonts/digital/", "/tmp/fonts/dot.bin"));
  EXPECT_THAT(complete("/tmp/fonts/do"), ElementsAre("/tmp/fonts/dot.bin"));
  EXPECT_THAT(complete("/tmp/missing/"), ElementsAre());
}

}  // namespace
}  // namespace tansy::v2
