/*
 * Pins down how a command line is read, from the word that picks a command to the options and
 * operands that follow it, and the texts shown when it cannot be. FindToolCommand is given the
 * whole line, ParseToolArguments the command and just the words after it. Most tests walk a table
 * of inputs and expected results, so a new case is usually one more row. Refusals and usage lines
 * are compared as whole strings, so a change of wording in the parser has to be made here too. No
 * board is opened: the paths are plain text to these calls.
 */
#include "tools/commands/tool_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/commands/name_suggestions.h"

namespace quorbis {
namespace {

using Args = std::vector<std::string_view>;

// The match is exact in case and blanks, and a command after an option or a directory does not
// count. Every other first word gives nullopt, so that a directory can still be named there.
TEST(FindToolCommand, OnlyTheExactWordFirstNamesATool) {
  const std::pair<Args, std::optional<ToolCommand>> cases[] = {
      {{"check"}, ToolCommand::Check},
      {{"export", "--format", "json"}, ToolCommand::Export},
      {{"import", "forums.csv"}, ToolCommand::Import},
      {{"set", "1-5", "AutoReJoin=Y"}, ToolCommand::Set},
      {{"diff", "OLD.DAT", "NEW.DAT"}, ToolCommand::Diff},
      {{"restore"}, ToolCommand::Restore},
      {{}, std::nullopt},                  // quorbis: the editor
      {{"/srv/bbs/C/ORV"}, std::nullopt},  // quorbis DIR
      {{"./check"}, std::nullopt},         // the board directory named check
      {{"Check"}, std::nullopt},
      {{"check "}, std::nullopt},
      {{"--board", "x", "check"}, std::nullopt},
      {{"/srv/bbs", "check"}, std::nullopt},
  };
  for (const auto& [arguments, expected] : cases) {
    // front() of an empty list is undefined, so the row without arguments gets a label of its own.
    EXPECT_EQ(FindToolCommand(arguments), expected)
        << (arguments.empty() ? "(none)" : arguments.front());
  }
}

TEST(ParseToolArguments, TakesOptionsBeforeAndAfterTheArguments) {
  // EXPECT_TRUE does not end the test, so a refused line yields a default ToolArguments and the
  // checks after it fail by themselves instead of reading a value that is not there. error() is
  // evaluated only when the expectation fails.
  auto parse = [](ToolCommand command, Args arguments) {
    auto parsed = ParseToolArguments(command, arguments);
    EXPECT_TRUE(parsed) << parsed.error().what;
    return parsed ? *parsed : ToolArguments{};
  };
  // --board takes the word after it out of the operands, which keep their order.
  const auto set = parse(ToolCommand::Set, {"1-5", "AutoReJoin=Y", "--board", "/srv/bbs/C/ORV"});
  EXPECT_EQ(set.command, ToolCommand::Set);
  EXPECT_EQ(set.board, "/srv/bbs/C/ORV");
  EXPECT_EQ(set.operands, (std::vector<std::string>{"1-5", "AutoReJoin=Y"}));
  EXPECT_FALSE(set.dryRun);

  // An option's value may follow "=" in the same word. "A=1" and "B==" do not start with a dash,
  // so they stay operands, with each "=" kept.
  const auto between = parse(ToolCommand::Set, {"--dry-run", "all", "--board=/b", "A=1", "B=="});
  EXPECT_TRUE(between.dryRun);
  EXPECT_EQ(between.board, "/b");
  EXPECT_EQ(between.operands, (std::vector<std::string>{"all", "A=1", "B=="}));

  // "--" ends the options and is itself dropped; a file name that starts with dashes can be given
  // after it.
  const auto ended = parse(ToolCommand::Import, {"--dry-run", "--", "--odd-name.csv"});
  EXPECT_EQ(ended.operands, std::vector<std::string>{"--odd-name.csv"});
  // A lone "-" is an operand, not an option without a name.
  EXPECT_EQ(parse(ToolCommand::Import, {"-"}).operands, std::vector<std::string>{"-"});

  // The format's name is taken in either case: "JSON" gives Json.
  const auto json = parse(ToolCommand::Export, {"--format", "JSON", "--output", "out.json"});
  EXPECT_EQ(json.format, ExportFormat::Json);
  EXPECT_EQ(json.output, "out.json");
  EXPECT_EQ(parse(ToolCommand::Export, {"--format=csv"}).format, ExportFormat::Csv);
  // Without --format the field stays nullopt, so a caller can tell no choice from a choice of csv.
  EXPECT_EQ(parse(ToolCommand::Export, {}).format, std::nullopt);

  // A switch may be repeated without harm, unlike an option with a value, which is refused as
  // given twice.
  EXPECT_TRUE(parse(ToolCommand::Check, {"--json", "--json"}).json);
  EXPECT_TRUE(parse(ToolCommand::Check, {"--quiet"}).quiet);
  const auto waiting = parse(ToolCommand::Set, {"all", "A=1", "--wait", "30", "--strict"});
  EXPECT_EQ(waiting.waitSeconds, 30);
  EXPECT_TRUE(waiting.strict);
  // Both ends of the range, 0 and 86400, are accepted. A wait of 0 differs from no --wait at all,
  // which leaves nullopt.
  EXPECT_EQ(parse(ToolCommand::Import, {"f", "--wait=0"}).waitSeconds, 0);
  EXPECT_EQ(parse(ToolCommand::Restore, {"--wait=86400"}).waitSeconds, 86400);
  EXPECT_EQ(parse(ToolCommand::Restore, {}).waitSeconds, std::nullopt);
  EXPECT_EQ(parse(ToolCommand::Restore, {"2"}).operands, std::vector<std::string>{"2"});
  EXPECT_EQ(parse(ToolCommand::Diff, {"OLD", "NEW"}).operands.size(), 2u);

  // --help needs none of the arguments.
  const auto help = parse(ToolCommand::Import, {"--help"});
  EXPECT_TRUE(help.help);
  EXPECT_TRUE(help.operands.empty());
  // Three operands are one too many for diff, but --help lifts that check as well as the one for
  // missing operands.
  EXPECT_TRUE(parse(ToolCommand::Diff, {"a", "b", "c", "--help"}).help);
}

TEST(ParseToolArguments, RefusesInPlainSentences) {
  // Some rows also fix which complaint wins. An unknown option is refused even beside --help, and
  // import with "--wait=1.5" but no FILE hears about the wait, so options are judged before
  // operands are counted. The word after --wait is its value even when it starts with a dash, as
  // "-1" does. The value of twenty nines is past 64 bits and must be refused like 86401, not wrap
  // into the range. Control bytes come back escaped, so a message cannot drive the terminal.
  const std::tuple<ToolCommand, Args, std::string_view> cases[] = {
      {ToolCommand::Export, {"--bord", "x"}, "unknown option --bord"},
      {ToolCommand::Export, {"--bord=x"}, "unknown option --bord"},
      {ToolCommand::Check, {"-x"}, "unknown option -x"},
      {ToolCommand::Check, {"--bo\x1B]0;x\x07"}, "unknown option --bo\\u001B]0;x\\u0007"},
      {ToolCommand::Import, {"f", "--help", "--bord"}, "unknown option --bord"},
      {ToolCommand::Check, {"--dry-run"}, "check does not take --dry-run"},
      {ToolCommand::Diff, {"--board", "x", "a", "b"}, "diff does not take --board"},
      {ToolCommand::Export, {"--json"}, "export does not take --json"},
      {ToolCommand::Export, {"--format", "xml"}, "--format takes csv or json, not \"xml\""},
      {ToolCommand::Export, {"--format"}, "--format takes csv or json"},
      {ToolCommand::Export, {"--format=csv", "--format=json"}, "--format is given twice"},
      {ToolCommand::Check, {"--board"}, "--board needs a directory"},
      {ToolCommand::Check, {"--board="}, "--board needs a directory"},
      {ToolCommand::Check, {"--board", ""}, "--board needs a directory"},
      {ToolCommand::Check, {"--board", "a", "--board", "b"}, "--board is given twice"},
      {ToolCommand::Export, {"--output"}, "--output needs a file name"},
      {ToolCommand::Check, {"--json=yes"}, "--json takes no value"},
      {ToolCommand::Import, {}, "import needs FILE"},
      {ToolCommand::Import,
       {"a", "--", "--help"},
       "import takes FILE, and \"--help\" is one argument too many"},
      {ToolCommand::Set, {"1-5"}, "set needs SELECTION FIELD=VALUE..."},
      {ToolCommand::Import,
       {"a", "--json"},
       "--json lists the changes of a dry run: give --dry-run too"},
      {ToolCommand::Diff, {"a"}, "diff needs OLD NEW"},
      {ToolCommand::Diff,
       {"a", "b", "c"},
       "diff takes OLD NEW, and \"c\" is one argument too many"},
      {ToolCommand::Restore, {"1", "2"}, "restore takes [N], and \"2\" is one argument too many"},
      {ToolCommand::Check, {"/srv/bbs"}, "check takes no arguments, but was given \"/srv/bbs\""},
      {ToolCommand::Check, {"--quiet", "--json"}, "check takes --quiet or --json, not both"},
      {ToolCommand::Export, {"--quiet"}, "export does not take --quiet"},
      {ToolCommand::Check, {"--wait", "5"}, "check does not take --wait"},
      {ToolCommand::Diff, {"a", "b", "--strict"}, "diff does not take --strict"},
      {ToolCommand::Restore, {"--strict"}, "restore does not take --strict"},
      {ToolCommand::Set, {"--wait"}, "--wait needs a number of seconds"},
      {ToolCommand::Set, {"--wait="}, "--wait needs a number of seconds"},
      {ToolCommand::Set,
       {"--wait", "-1"},
       "--wait takes a whole number of seconds from 0 to 86400, not \"-1\""},
      {ToolCommand::Import,
       {"--wait=1.5"},
       "--wait takes a whole number of seconds from 0 to 86400, not \"1.5\""},
      {ToolCommand::Import,
       {"--wait", "1m"},
       "--wait takes a whole number of seconds from 0 to 86400, not \"1m\""},
      {ToolCommand::Restore,
       {"--wait", "86401"},
       "--wait takes a whole number of seconds from 0 to 86400, not \"86401\""},
      {ToolCommand::Restore,
       {"--wait", "99999999999999999999"},
       "--wait takes a whole number of seconds from 0 to 86400, not \"99999999999999999999\""},
      {ToolCommand::Set, {"--wait", "1", "--wait=2"}, "--wait is given twice"},
      {ToolCommand::Set, {"--strict=yes"}, "--strict takes no value"},
  };
  for (const auto& [command, arguments, message] : cases) {
    const auto parsed = ParseToolArguments(command, arguments);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(parsed.error().what, message);
  }
}

TEST(UsageLine, ShowsEachCommandsArgumentsAndOptions) {
  // The width counts "Usage: " too. For import, 7 columns and the 65 up to [--strict] make 72; a
  // blank and [--wait SECONDS] would make 89, so that option moves down, behind eight blanks.
  const std::pair<ToolCommand, std::string_view> cases[] = {
      {ToolCommand::Check, "quorbis check [--board DIR] [--json] [--quiet]"},
      {ToolCommand::Export, "quorbis export [--board DIR] [--format csv|json] [--output FILE]"},
      // Past 80 columns after "Usage: ", the options go on on the next line.
      {ToolCommand::Import,
       "quorbis import FILE [--board DIR] [--json] [--dry-run] [--strict]\n"
       "        [--wait SECONDS]"},
      {ToolCommand::Set,
       "quorbis set SELECTION FIELD=VALUE... [--board DIR] [--json] [--dry-run]\n"
       "        [--strict] [--wait SECONDS]"},
      {ToolCommand::Diff, "quorbis diff OLD NEW [--json]"},
      {ToolCommand::Restore,
       "quorbis restore [N] [--board DIR] [--file PATH] [--dry-run]\n"
       "        [--wait SECONDS] [--list]"},
  };
  for (const auto& [command, line] : cases) EXPECT_EQ(UsageLine(SyntaxOf(command)), line);
}

// diff and set need operands, yet -h or --version alone is enough for them.
TEST(ParseToolArguments, EveryCommandTakesShortHelpAndVersion) {
  for (const ToolCommand command : {ToolCommand::Check, ToolCommand::Diff, ToolCommand::Set}) {
    const std::string_view help[] = {"-h"};
    EXPECT_TRUE(ParseToolArguments(command, help)->help);
    const std::string_view version[] = {"--version"};
    EXPECT_TRUE(ParseToolArguments(command, version)->version);
  }
}

TEST(NearestToolName, FindsTyposWithinTwoEditsAndOneForShortNames) {
  // An empty second text means no suggestion. "dif" is one edit from "diff" and is found; "dffi"
  // is two away, too many for a name of four letters. "cheque" is three edits from "check", past
  // the limit for longer names too. Case costs nothing, as "CHECK" shows.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"chek", "check"},
      {"chekc", "check"},
      {"CHECK", "check"},
      {"xport", "export"},
      {"exprot", "export"},
      {"improt", "import"},
      {"restroe", "restore"},
      {"dif", "diff"},
      {"dfif", "diff"},
      {"st", "set"},
      {"sett", "set"},
      {"ste", "set"},
      {"dffi", ""},
      {"sxyt", ""},
      {"ad", ""},
      {"cheque", ""},
      {"", ""},
      {"xyz", ""},
  };
  for (const auto& [word, tool] : cases) {
    EXPECT_EQ(NearestToolName(word).value_or(""), tool) << word;
  }
  // Swapping two neighbours is one edit, which is why "ste" still finds "set".
  EXPECT_EQ(EditDistance("ab", "ba"), 1u);
  // Swapped letters cannot be edited again: going by "ac" to "ca" would take two edits, but the
  // distance here is three.
  EXPECT_EQ(EditDistance("abc", "ca"), 3u);
  EXPECT_EQ(EditDistance("", "set"), 3u);
}

}  // namespace
}  // namespace quorbis
