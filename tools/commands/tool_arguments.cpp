/*
 * Turns the words after a command's name into a ToolArguments, or into an error whose text RunTool
 * prints with the usage line. Two constant tables drive it: Commands holds the option bits and
 * operand counts of each command, Options the spelling and value of each option.
 * ParseToolArguments looks a word up in Options, checks its bit against the command's row, then
 * hands it to TakeValue or SetFlag; the rules that join options and the operand count come after
 * the last word. UsageLine and OptionsOf read the same tables, so a changed row alters parsing,
 * usage text and completion together.
 */
#include "tools/commands/tool_arguments.h"

#include "support/ascii_case.h"
#include "tools/commands/name_suggestions.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

// The enum is scoped, so its values do not combine with | by themselves; option sets are kept as
// plain unsigned masks.
constexpr unsigned Bit(ToolOption option) { return static_cast<unsigned>(option); }

// The options of the commands that change forums.
constexpr unsigned Edits = Bit(ToolOption::Board) | Bit(ToolOption::DryRun) |
                           Bit(ToolOption::Strict) | Bit(ToolOption::Wait);

// A new command needs a row here, one in the Helps table and a case in RunTool. The two last
// numbers bound the operands: restore takes none or one, set at least two with no upper limit.
// --help and --version are left out of the masks because EveryCommand adds them.
constexpr CommandSyntax Commands[] = {
    {ToolCommand::Check, "check", "",
     Bit(ToolOption::Board) | Bit(ToolOption::Json) | Bit(ToolOption::Quiet), 0, 0},
    {ToolCommand::Export, "export", "",
     Bit(ToolOption::Board) | Bit(ToolOption::Format) | Bit(ToolOption::Output), 0, 0},
    {ToolCommand::Import, "import", "FILE", Edits | Bit(ToolOption::Json), 1, 1},
    {ToolCommand::Set, "set", "SELECTION FIELD=VALUE...", Edits | Bit(ToolOption::Json), 2, -1},
    {ToolCommand::Diff, "diff", "OLD NEW", Bit(ToolOption::Json), 2, 2},
    {ToolCommand::Restore, "restore", "[N]",
     Bit(ToolOption::Board) | Bit(ToolOption::File) | Bit(ToolOption::DryRun) |
         Bit(ToolOption::Wait) | Bit(ToolOption::List),
     0, 1},
    {ToolCommand::Fields, "fields", "", Bit(ToolOption::Json), 0, 0},
};

// An empty `value` is what makes an option a flag: the parser then calls SetFlag and refuses "=".
// For --format, `missing` also begins the message about a wrong value, so it must read well before
// ", not ...".
struct OptionInfo {
  ToolOption option;
  std::string_view name;
  std::string_view value;    // as the usage line shows it; empty for a flag
  std::string_view missing;  // the message when the value is missing
};

// In the order the usage lines show them.
constexpr OptionInfo Options[] = {
    {ToolOption::Board, "--board", "DIR", "--board needs a directory"},
    {ToolOption::Json, "--json", "", ""},
    {ToolOption::Format, "--format", "csv|json", "--format takes csv or json"},
    {ToolOption::Output, "--output", "FILE", "--output needs a file name"},
    {ToolOption::File, "--file", "PATH", "--file needs a file name"},
    {ToolOption::DryRun, "--dry-run", "", ""},
    {ToolOption::Strict, "--strict", "", ""},
    {ToolOption::Wait, "--wait", "SECONDS", "--wait needs a number of seconds"},
    {ToolOption::Quiet, "--quiet", "", ""},
    {ToolOption::List, "--list", "", ""},
    {ToolOption::Help, "--help", "", ""},
    {ToolOption::Help, "-h", "", ""},
    {ToolOption::Version, "--version", "", ""},
};

const OptionInfo* FindOption(std::string_view name) {
  for (const OptionInfo& option : Options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The options every command takes besides its own.
constexpr unsigned EveryCommand = Bit(ToolOption::Help) | Bit(ToolOption::Version);

// A day: longer than any edit, short enough to show a mistyped value.
constexpr int MaxWait = 86400;

// Stores a value option's value in `arguments`, or says what is wrong with it.
Result<void> TakeValue(const OptionInfo& option, std::string_view value, ToolArguments& arguments) {
  // Tested before the repeat, so "--board=" and a --board that ends the line get the same message,
  // even after an earlier --board.
  if (value.empty()) return Error::Because(std::string(option.missing));
  const Error twice = Error::Because(std::string(option.name) + " is given twice");
  switch (option.option) {
    case ToolOption::Board:
      if (arguments.board) return twice;
      arguments.board = std::string(value);
      break;
    case ToolOption::Output:
      if (arguments.output) return twice;
      arguments.output = std::string(value);
      break;
    case ToolOption::File:
      if (arguments.file) return twice;
      arguments.file = std::string(value);
      break;
    case ToolOption::Format:
      if (arguments.format) return twice;
      if (EqualsIgnoringCase(value, "csv")) {
        arguments.format = ExportFormat::Csv;
      } else if (EqualsIgnoringCase(value, "json")) {
        arguments.format = ExportFormat::Json;
      } else {
        return Error::Because(std::string(option.missing) + ", not " + Quoted(value));
      }
      break;
    case ToolOption::Wait: {
      if (arguments.waitSeconds) return twice;
      // Digits alone, as a number of seconds that fits the timer.
      int seconds = 0;
      // The bound is tested before the multiplication, so `seconds` can neither pass MaxWait nor
      // overflow. With 8640 read, a next digit 0 gives (86400 - 0) / 10 = 8640 and is taken; a 1
      // gives 86399 / 10 = 8639, which 8640 exceeds, and is refused. Signs and blanks fail as
      // non-digits.
      for (const char c : value) {
        if (c < '0' || c > '9' || seconds > (MaxWait - (c - '0')) / 10) {
          return Error::Because("--wait takes a whole number of seconds from 0 to " +
                                std::to_string(MaxWait) + ", not " + Quoted(value));
        }
        seconds = seconds * 10 + (c - '0');
      }
      arguments.waitSeconds = seconds;
      break;
    }
    // Flags never come here: the parser sends each option without a value to SetFlag.
    default: break;
  }
  return {};
}

// Repeating a flag is harmless, unlike repeating a value option, which TakeValue refuses.
void SetFlag(ToolOption option, ToolArguments& arguments) {
  if (option == ToolOption::Json) arguments.json = true;
  if (option == ToolOption::DryRun) arguments.dryRun = true;
  if (option == ToolOption::List) arguments.list = true;
  if (option == ToolOption::Help) arguments.help = true;
  if (option == ToolOption::Quiet) arguments.quiet = true;
  if (option == ToolOption::Strict) arguments.strict = true;
  if (option == ToolOption::Version) arguments.version = true;
}

}  // namespace

std::optional<ToolCommand> FindToolCommand(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return std::nullopt;
  for (const CommandSyntax& syntax : Commands) {
    if (arguments.front() == syntax.name) return syntax.command;
  }
  return std::nullopt;
}

// The scan returns the first name in table order that lies within its own limit; the limit depends
// on the length of the command's name, not of `word`.
std::optional<std::string_view> NearestToolName(std::string_view word) {
  for (const CommandSyntax& syntax : Commands) {
    // A short name is near within one edit only: within two, "ad" would be "set".
    const size_t most = syntax.name.size() <= 4 ? 1 : 2;
    if (EditDistance(word, syntax.name) <= most) return syntax.name;
  }
  return std::nullopt;
}

const CommandSyntax& SyntaxOf(ToolCommand command) {
  for (const CommandSyntax& syntax : Commands) {
    if (syntax.command == command) return syntax;
  }
  return Commands[0];  // not reached: every command has its line
}

// Without --wait the request carries 0 seconds, the default the help text states. A missing
// --board is passed on as missing, not as an empty path.
BoardRequest BoardRequestOf(const ToolArguments& arguments) {
  return {SyntaxOf(arguments.command).name, arguments.board, arguments.waitSeconds.value_or(0)};
}

std::string UsageLine(const CommandSyntax& syntax) {
  // Within 80 columns after "Usage: ": an option that would pass them
  // begins a line of its own, indented as far.
  constexpr size_t Width = 80;
  constexpr std::string_view Indent = "       ";
  std::string line = "quorbis " + std::string(syntax.name);
  if (!syntax.operands.empty()) line += " " + std::string(syntax.operands);
  size_t column = std::string_view("Usage: ").size() + line.size();
  for (const OptionInfo& option : Options) {
    if (!(syntax.options & Bit(option.option))) continue;
    std::string shown = " [" + std::string(option.name);
    if (!option.value.empty()) shown += " " + std::string(option.value);
    shown += "]";
    // The column counts "Usage: " although the caller writes it. For import the line reaches 72
    // with --strict; " [--wait SECONDS]" adds 17, and 89 is over 80, so it moves down and the
    // column becomes 7 + 17 = 24.
    if (column + shown.size() > Width) {
      line += "\n" + std::string(Indent);
      column = Indent.size();
    }
    line += shown;
    column += shown.size();
  }
  return line;
}

std::span<const CommandSyntax> ToolCommands() { return Commands; }

// Both spellings of help have a row, so both are listed: fields yields --json, --help, -h and
// --version.
std::vector<OptionSpelling> OptionsOf(const CommandSyntax& syntax) {
  std::vector<OptionSpelling> spellings;
  for (const OptionInfo& option : Options) {
    if ((syntax.options | EveryCommand) & Bit(option.option)) {
      spellings.push_back({option.name, option.value});
    }
  }
  return spellings;
}

// Stops at the first fault in the order of the words. The joint rules wait until all words are
// read, since options may stand in any order.
Result<ToolArguments> ParseToolArguments(ToolCommand command,
                                         std::span<const std::string_view> arguments) {
  const CommandSyntax& syntax = SyntaxOf(command);
  const std::string commandName(syntax.name);
  const unsigned accepted = syntax.options | EveryCommand;
  ToolArguments result;
  result.command = command;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-" is an argument, as it is for most programs.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      result.operands.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const size_t equals = argument.find('=');
    // Only the first '=' divides, so --output=a=b names the file a=b. Without one, `equals` is
    // npos and substr gives the whole word.
    const std::string_view name = argument.substr(0, equals);
    const OptionInfo* option = FindOption(name);
    if (option == nullptr) return Error::Because("unknown option " + Printable(name));
    if (!(accepted & Bit(option->option))) {
      return Error::Because(commandName + " does not take " + std::string(option->name));
    }
    if (option->value.empty()) {
      if (equals != std::string_view::npos) {
        return Error::Because(std::string(option->name) + " takes no value");
      }
      SetFlag(option->option, result);
      continue;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next word is taken whatever it looks like, a leading dash included, and the increment
      // keeps it from being read again as an option or operand.
      value = arguments[++i];
    }
    if (Result<void> taken = TakeValue(*option, value, result); !taken) return taken.error();
  }
  if (result.quiet && result.json) {
    return Error::Because(commandName + " takes --quiet or --json, not both");
  }
  // From here on the rules do not apply to --help or --version: "set --help" passes without its
  // two operands. Faulty options and --quiet with --json have been refused already.
  if (result.help || result.version) return result;
  // The JSON of set and import is the changes a dry run lists.
  if (result.json && !result.dryRun && (syntax.options & Bit(ToolOption::DryRun))) {
    return Error::Because("--json lists the changes of a dry run: give --dry-run too");
  }

  const auto count = static_cast<int>(result.operands.size());
  const std::string operands(syntax.operands);
  if (count < syntax.minOperands) return Error::Because(commandName + " needs " + operands);
  if (syntax.maxOperands >= 0 && count > syntax.maxOperands) {
    // Names the first operand beyond the limit: "diff a b c" complains of c, at index 2.
    const std::string extra = Quoted(result.operands[static_cast<size_t>(syntax.maxOperands)]);
    if (syntax.maxOperands == 0) {
      return Error::Because(commandName + " takes no arguments, but was given " + extra);
    }
    return Error::Because(commandName + " takes " + operands + ", and " + extra +
                          " is one argument too many");
  }
  return result;
}

}  // namespace quorbis
