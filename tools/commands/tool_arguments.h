// The command line of the tools: quorbis COMMAND [options] [arguments].
//
// Options may stand before, between or after the arguments; "--" ends the
// options. A value option takes the next argument or is written --name=VALUE.
// Each command declares the options it takes and how many arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "tools/board/tool_context.h"

namespace quorbis {

enum class ToolCommand { Check, Export, Import, Set, Diff, Restore, Fields };

// The tool the program's arguments (the program's name left out) name, or
// nothing when they are the editor's: the first argument names a tool only
// when it is exactly one of check, export, import, set, diff, restore,
// fields. So
// `quorbis DIR`, `quorbis` and `quorbis ./check` start the editor.
std::optional<ToolCommand> FindToolCommand(std::span<const std::string_view> arguments);

// The tool whose name `word` is a typo of: within two edits (a swap of two
// letters is one), within one for a name of four letters or fewer.
std::optional<std::string_view> NearestToolName(std::string_view word);

enum class ToolOption : uint16_t {
  Board = 1 << 0,     // --board DIR
  Json = 1 << 1,      // --json
  Format = 1 << 2,    // --format csv|json
  Output = 1 << 3,    // --output FILE
  DryRun = 1 << 4,    // --dry-run
  Help = 1 << 5,      // -h or --help, which every command takes
  File = 1 << 6,      // --file PATH
  Quiet = 1 << 7,     // --quiet
  Wait = 1 << 8,      // --wait SECONDS
  Strict = 1 << 9,    // --strict
  Version = 1 << 10,  // --version, which every command takes
  List = 1 << 11,     // --list
};

struct CommandSyntax {
  ToolCommand command;
  std::string_view name;      // "import"
  std::string_view operands;  // the arguments as the usage line shows them: "FILE"
  unsigned options;           // ToolOption bits
  int minOperands;
  int maxOperands;  // -1: no limit
};

const CommandSyntax& SyntaxOf(ToolCommand command);

// "quorbis import FILE [--board DIR] [--dry-run] ...": where the line would
// pass 80 columns after "Usage: ", the options go on, indented, on the next.
std::string UsageLine(const CommandSyntax& syntax);

// Every command, in the order the program's --help lists them.
std::span<const CommandSyntax> ToolCommands();

// One spelling of an option a command takes: "--format" with the value
// "csv|json", "--dry-run" with none.
struct OptionSpelling {
  std::string_view name;
  std::string_view value;  // as the usage line shows it; empty for a flag
};

// Every option `syntax` takes, those every command takes included, in the
// order the usage lines show them: what the shells' completion offers.
std::vector<OptionSpelling> OptionsOf(const CommandSyntax& syntax);

enum class ExportFormat { Csv, Json };

struct ToolArguments {
  ToolCommand command = ToolCommand::Check;
  std::optional<std::string> board;
  bool json = false;
  std::optional<ExportFormat> format;
  std::optional<std::string> output;
  std::optional<std::string> file;
  bool dryRun = false;
  bool list = false;
  bool help = false;
  bool quiet = false;
  std::optional<int> waitSeconds;  // for the board's lock
  bool strict = false;
  bool version = false;
  std::vector<std::string> operands;  // the arguments that are not options, in order
};

// The board the arguments name, for ToolBoard::Locate.
BoardRequest BoardRequestOf(const ToolArguments& arguments);

// Reads the arguments after the command's name. With --help the count of
// arguments is not checked; a faulty option still is.
Result<ToolArguments> ParseToolArguments(ToolCommand command,
                                         std::span<const std::string_view> arguments);

}  // namespace quorbis
