// make_completions DIR: writes the shell completion of `quorbis` for bash
// (DIR/quorbis), zsh (DIR/_quorbis) and fish (DIR/quorbis.fish).
//
// The words come from the tools' own tables: the commands, the options each
// takes and the values those options take (tools/tool_arguments.h), the
// fields `set` can change (record/forum_record.h) and the number of backups
// a board can keep (support/backups.h). The build runs this program, so a
// command or an option added to the tables is offered by the next build.
//
// What each shell offers:
//   quorbis <word>                     the commands, or a board directory
//   quorbis COMMAND -<word>            the options COMMAND takes
//   quorbis COMMAND --board <word>     a directory (--output, --file: a file)
//   quorbis export --format <word>     csv, json (also as --format=<word>)
//   quorbis set <sel> <word>           FIELD= for each field set can change
//   quorbis restore <word>             the numbers of the backups found
//                                      beside the board's files (--board, or
//                                      the current directory)
//   quorbis import|diff <word>         a file
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "record/forum_record.h"
#include "support/backups.h"
#include "tools/commands/tool_arguments.h"

namespace {

using quorbis::CommandSyntax;
using quorbis::OptionSpelling;

// What the word after an option, or an argument in a given place, can be:
// "dirs", "files", "choice:csv json", "selection", "fields", "backups" or
// "none". Each shell's script turns a kind into its candidates.
std::string KindOfValue(std::string_view value) {
  if (value.find('|') != std::string_view::npos) {
    std::string choices(value);
    for (char& c : choices) {
      if (c == '|') c = ' ';
    }
    return "choice:" + choices;
  }
  if (value == "DIR") return "dirs";
  if (value == "FILE" || value == "PATH") return "files";
  return "none";
}

// The kinds of a command's arguments, from the usage line's words: "FILE",
// "SELECTION FIELD=VALUE...", "OLD NEW", "[N]". A last kind that ends in
// "..." stands for every further argument.
std::vector<std::string> KindsOfOperands(std::string_view operands) {
  std::vector<std::string> kinds;
  std::istringstream words{std::string(operands)};
  std::string word;
  while (words >> word) {
    const bool repeated = word.ends_with("...");
    if (repeated) word.resize(word.size() - 3);
    if (word.size() > 2 && word.front() == '[' && word.back() == ']') {
      word = word.substr(1, word.size() - 2);
    }
    std::string kind = "none";
    if (word == "FILE" || word == "OLD" || word == "NEW" || word == "PATH") {
      kind = "files";
    } else if (word == "SELECTION") {
      kind = "selection";
    } else if (word.starts_with("FIELD")) {
      kind = "fields";
    } else if (word == "N") {
      kind = "backups";
    }
    kinds.push_back(repeated ? kind + "..." : kind);
  }
  return kinds;
}

std::string Join(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const CommandSyntax& syntax : quorbis::ToolCommands()) names.emplace_back(syntax.name);
  return names;
}

std::vector<std::string> OptionNames(const CommandSyntax& syntax) {
  std::vector<std::string> names;
  for (const OptionSpelling& option : quorbis::OptionsOf(syntax)) names.emplace_back(option.name);
  return names;
}

// Every option of every command, once, with the kind of its value.
std::vector<OptionSpelling> EveryOption() {
  std::vector<OptionSpelling> every;
  for (const CommandSyntax& syntax : quorbis::ToolCommands()) {
    for (const OptionSpelling& option : quorbis::OptionsOf(syntax)) {
      bool known = false;
      for (const OptionSpelling& seen : every) known = known || seen.name == option.name;
      if (!known) every.push_back(option);
    }
  }
  return every;
}

std::string FieldWords() {
  std::vector<std::string> words;
  for (const quorbis::ForumField& field : quorbis::ForumFields) {
    if (field.changeable) words.push_back(std::string(field.name) + "=");
  }
  return Join(words);
}

// The shells' shared data as a case statement: `case $1 in WORD) echo ...;;`
// in bash and zsh; fish has its own form.
struct Table {
  std::vector<std::pair<std::string, std::string>> rows;
};

Table OptionsTable() {
  Table table;
  for (const CommandSyntax& syntax : quorbis::ToolCommands()) {
    table.rows.emplace_back(std::string(syntax.name), Join(OptionNames(syntax)));
  }
  return table;
}

Table OperandsTable() {
  Table table;
  for (const CommandSyntax& syntax : quorbis::ToolCommands()) {
    table.rows.emplace_back(std::string(syntax.name), Join(KindsOfOperands(syntax.operands)));
  }
  return table;
}

Table ValuesTable() {
  Table table;
  for (const OptionSpelling& option : EveryOption()) {
    if (!option.value.empty()) {
      table.rows.emplace_back(std::string(option.name), KindOfValue(option.value));
    }
  }
  return table;
}

std::string PosixCase(const std::string& function, const Table& table) {
  std::string text = function + "() {\n  case $1 in\n";
  for (const auto& [word, answer] : table.rows) {
    text += "    " + word + ") echo '" + answer + "' ;;\n";
  }
  return text + "  esac\n}\n";
}

std::string FishSwitch(const std::string& function, const Table& table) {
  std::string text = "function " + function + "\n    switch $argv[1]\n";
  for (const auto& [word, answer] : table.rows) {
    text += "        case '" + word + "'\n            echo '" + answer + "'\n";
  }
  return text + "    end\nend\n";
}

constexpr std::string_view Header =
    "# Completion of quorbis, written by make_completions from the tools' tables\n"
    "# of commands and options at build time: edit those, not this file.\n";

std::string SharedData(bool fish) {
  const std::string max = std::to_string(quorbis::MaxBackupCount);
  if (fish) {
    return "set -g __quorbis_commands " + Join(CommandNames()) + "\n" + "set -g __quorbis_fields " +
           FieldWords() + "\n" + "set -g __quorbis_max_backup " + max + "\n" +
           FishSwitch("__quorbis_options", OptionsTable()) +
           FishSwitch("__quorbis_operands", OperandsTable()) +
           FishSwitch("__quorbis_value", ValuesTable());
  }
  return "_quorbis_commands='" + Join(CommandNames()) + "'\n" + "_quorbis_fields='" + FieldWords() +
         "'\n" + "_quorbis_max_backup=" + max + "\n" +
         PosixCase("_quorbis_options", OptionsTable()) +
         PosixCase("_quorbis_operands", OperandsTable()) +
         PosixCase("_quorbis_value", ValuesTable());
}

// The words of the command line up to the cursor are read alike by every
// shell: the first names the command (else it is the editor's board
// directory); after it an option that takes a value takes the next word
// unless written --name=VALUE; "--" ends the options; the other words are
// the arguments, whose place gives the kind of the word being completed.

constexpr std::string_view BashLogic = R"SH(
# The board's backups: the numbers of the *.B01 ... files in its directory.
_quorbis_backups() {
  local board=. i file
  for ((i = 1; i < ${#_quorbis_words[@]} - 1; i++)); do
    case ${_quorbis_words[i]} in
      --board) board=${_quorbis_words[i + 1]} ;;
      --board=*) board=${_quorbis_words[i]#--board=} ;;
    esac
  done
  board=${board/#\~/$HOME}
  for ((i = 1; i <= _quorbis_max_backup; i++)); do
    for file in "$board"/*.[Bb]0$i; do
      if [[ -f $file ]]; then
        echo $i
        break
      fi
    done
  done
}

# One candidate a line.
_quorbis_offer() {
  local kind=$1 cur=$2 IFS=$' \t\n'
  case $kind in
    dirs) compgen -d -- "$cur" ;;
    files) compgen -f -- "$cur" ;;
    choice:*) compgen -W "${kind#choice:}" -- "$cur" ;;
    selection) compgen -W "all" -- "$cur" ;;
    fields) compgen -W "$_quorbis_fields" -- "$cur" ;;
    backups) compgen -W "$(_quorbis_backups)" -- "$cur" ;;
  esac
}

_quorbis() {
  # bash splits --format=json and C:\ORV at = and :; join them again.
  local -a _quorbis_words=()
  local i word joined=0
  for ((i = 0; i <= COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if ((i > 0)) && [[ $word == [=:] || $joined == 1 ]]; then
      _quorbis_words[-1]+=$word
      [[ $word == [=:] ]] && joined=1 || joined=0
    else
      _quorbis_words+=("$word")
      joined=0
    fi
  done
  local cur=${_quorbis_words[-1]} command= expect= ended=0 arguments=0
  for ((i = 1; i < ${#_quorbis_words[@]} - 1; i++)); do
    word=${_quorbis_words[i]}
    if [[ -z $command ]]; then
      command=$word
    elif [[ -n $expect ]]; then
      expect=
    elif ((ended == 0)) && [[ $word == -- ]]; then
      ended=1
    elif ((ended == 0)) && [[ $word == -?* ]]; then
      [[ $word != *=* && -n $(_quorbis_value "$word") ]] && expect=$word
    else
      arguments=$((arguments + 1))
    fi
  done

  local kind= prefix=
  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$_quorbis_commands" -- "$cur") $(compgen -d -- "$cur"))
    return 0
  fi
  [[ " $_quorbis_commands " == *" $command "* ]] || return 0
  if [[ -n $expect ]]; then
    kind=$(_quorbis_value "$expect")
  elif ((ended == 0)) && [[ $cur == --*=* ]]; then
    prefix=${cur%%=*}=
    kind=$(_quorbis_value "${cur%%=*}")
    cur=${cur#*=}
  elif ((ended == 0)) && [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_quorbis_options "$command")" -- "$cur"))
    return 0
  else
    local -a kinds=($(_quorbis_operands "$command"))
    if ((arguments < ${#kinds[@]})); then
      kind=${kinds[arguments]}
    elif ((${#kinds[@]} > 0)) && [[ ${kinds[-1]} == *... ]]; then
      kind=${kinds[-1]}
    fi
    kind=${kind%...}
  fi
  local IFS=$'\n'
  COMPREPLY=($(_quorbis_offer "$kind" "$cur"))
  case $kind in
    dirs | files) compopt -o filenames 2> /dev/null ;;
    fields) compopt -o nospace 2> /dev/null ;;
  esac
  # bash replaces only what follows the last = or : of the word.
  local typed=$prefix$cur
  if [[ $typed == *[=:]* ]]; then
    local lead=${typed%"${typed##*[=:]}"}
    for i in "${!COMPREPLY[@]}"; do
      word=$prefix${COMPREPLY[i]}
      COMPREPLY[i]=${word#"$lead"}
    done
  fi
  return 0
}

complete -F _quorbis quorbis
)SH";

constexpr std::string_view ZshLogic = R"SH(
_quorbis_backups() {
  local board=. i
  for ((i = 2; i < CURRENT; i++)); do
    case ${words[i]} in
      --board) board=${words[i + 1]} ;;
      --board=*) board=${words[i]#--board=} ;;
    esac
  done
  board=${~board}
  local -a found
  for ((i = 1; i <= _quorbis_max_backup; i++)); do
    local -a files=($board/*.[Bb]0$i(N.))
    (( ${#files} )) && found+=($i)
  done
  compadd -a found
}

_quorbis_offer() {
  local kind=$1
  case $kind in
    dirs) _files -/ ;;
    files) _files ;;
    choice:*) compadd ${=${kind#choice:}} ;;
    selection) compadd all ;;
    fields) compadd -S '' ${=_quorbis_fields} ;;
    backups) _quorbis_backups ;;
  esac
}

_quorbis() {
  local command= expect= word kind= i ended=0 arguments=0
  local cur=${words[CURRENT]}
  for ((i = 2; i < CURRENT; i++)); do
    word=${words[i]}
    if [[ -z $command ]]; then
      command=$word
    elif [[ -n $expect ]]; then
      expect=
    elif ((ended == 0)) && [[ $word == -- ]]; then
      ended=1
    elif ((ended == 0)) && [[ $word == -?* ]]; then
      [[ $word != *=* && -n $(_quorbis_value $word) ]] && expect=$word
    else
      arguments=$((arguments + 1))
    fi
  done
  if [[ -z $command ]]; then
    compadd ${=_quorbis_commands}
    _files -/
    return
  fi
  [[ " $_quorbis_commands " == *" $command "* ]] || return 1
  if [[ -n $expect ]]; then
    kind=$(_quorbis_value $expect)
  elif ((ended == 0)) && [[ $cur == --*=* ]]; then
    kind=$(_quorbis_value ${cur%%=*})
    compset -P '*='
  elif ((ended == 0)) && [[ $cur == -* ]]; then
    compadd ${=$(_quorbis_options $command)}
    return
  else
    local -a kinds=(${=$(_quorbis_operands $command)})
    if ((arguments < ${#kinds})); then
      kind=${kinds[arguments + 1]}
    elif ((${#kinds} > 0)) && [[ ${kinds[-1]} == *... ]]; then
      kind=${kinds[-1]}
    fi
    kind=${kind%...}
  fi
  _quorbis_offer $kind
}

if [[ $zsh_eval_context[-1] == loadautofunc ]]; then
  _quorbis "$@"
else
  compdef _quorbis quorbis
fi
)SH";

constexpr std::string_view FishLogic = R"SH(
function __quorbis_backups
    set -l board .
    set -l words $argv
    for i in (seq (count $words))
        switch $words[$i]
            case --board
                set -q words[(math $i + 1)]; and set board $words[(math $i + 1)]
            case '--board=*'
                set board (string replace -- --board= '' $words[$i])
        end
    end
    for i in (seq $__quorbis_max_backup)
        for file in $board/*.{B,b}0$i
            if test -f $file
                echo $i
                break
            end
        end
    end
end

function __quorbis_offer
    set -l kind $argv[1]
    set -l cur $argv[2]
    switch $kind
        case dirs
            __fish_complete_directories $cur
        case files
            __fish_complete_path $cur
        case 'choice:*'
            string split ' ' -- (string replace choice: '' $kind)
        case selection
            echo all
        case fields
            string split ' ' -- $__quorbis_fields
        case backups
            __quorbis_backups $argv[3..-1]
    end
end

function __quorbis_complete
    set -l words (commandline -opc)
    set -l cur (commandline -ct)
    set -l command
    set -l expect
    set -l ended 0
    set -l arguments 0
    for word in $words[2..-1]
        if test -z "$command"
            set command $word
        else if test -n "$expect"
            set expect
        else if test $ended = 0; and test "$word" = --
            set ended 1
        else if test $ended = 0; and string match -q -- '-?*' $word
            if not string match -q -- '*=*' $word; and test -n "$(__quorbis_value $word)"
                set expect $word
            end
        else
            set arguments (math $arguments + 1)
        end
    end
    if test -z "$command"
        string split ' ' -- $__quorbis_commands
        __fish_complete_directories $cur
        return
    end
    contains -- $command (string split ' ' -- $__quorbis_commands); or return
    set -l kind
    if test -n "$expect"
        set kind (__quorbis_value $expect)
    else if test $ended = 0; and string match -q -- '--*=*' $cur
        set -l name (string split -m 1 = -- $cur)[1]
        for word in (__quorbis_offer (__quorbis_value $name) (string split -m 1 = -- $cur)[2] $words)
            echo $name=$word
        end
        return
    else if test $ended = 0; and string match -q -- '-*' $cur
        string split ' ' -- (__quorbis_options $command)
        return
    else
        set -l kinds (string split ' ' -- (__quorbis_operands $command))
        if test $arguments -lt (count $kinds)
            set kind $kinds[(math $arguments + 1)]
        else if test (count $kinds) -gt 0; and string match -q -- '*...' $kinds[-1]
            set kind $kinds[-1]
        end
        set kind (string replace -r '\.\.\.$' '' -- $kind)
    end
    __quorbis_offer "$kind" $cur $words
end

complete -c quorbis -f -a '(__quorbis_complete)'
)SH";

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    std::fprintf(stderr, "make_completions: cannot write %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "Usage: make_completions DIR\n"
                 "Writes DIR/quorbis (bash), DIR/_quorbis (zsh) and DIR/quorbis.fish.\n");
    return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 1;
  }
  const std::string dir = argv[1];
  const std::string header(Header);
  const bool written =
      WriteFile(dir + "/quorbis", header + SharedData(false) + std::string(BashLogic)) &&
      WriteFile(dir + "/_quorbis",
                "#compdef quorbis\n" + header + SharedData(false) + std::string(ZshLogic)) &&
      WriteFile(dir + "/quorbis.fish", header + SharedData(true) + std::string(FishLogic));
  return written ? 0 : 1;
}
