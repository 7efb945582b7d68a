/*
 * Builds the help of one command and the list of all commands from fixed texts in one table.
 * HelpText takes the usage line from the command's syntax row and the prose from Helps, and adds
 * the shared paragraphs on --board and --wait only where the syntax row has their bits.
 * CommandSummary walks the same table for one short entry per command. The prose itself is written
 * by hand, so a changed rule, default or exit status in a command has to be changed here as well.
 */
#include "tools/commands/tool_help.h"

#include <string_view>

namespace quorbis {

namespace {

// The texts are joined without repair: every member but `summary` must end in a newline, or the
// next heading or option would run on in its last line. `summary` has none, because CommandSummary
// adds it. The text for --wait is left out of `options` too, as HelpText appends it.
struct Help {
  ToolCommand command;
  std::string_view summary;      // one line, as the program's --help lists it
  std::string_view description;  // what it does
  std::string_view options;      // its own options, --board and --help left out
  std::string_view exitStatus;
  std::string_view examples;
};

// Option descriptions begin after 15 columns, here two blanks, the 11 characters of "--board DIR"
// and two blanks. Shared texts and a command's own options appear in one list, so new entries
// should keep that column; export uses a wider one for its longer names.
constexpr std::string_view BoardOption =
    "  --board DIR  the board directory, which holds VIVEDI.CNF (default: the\n"
    "               program's own directory when it holds one, else the current\n"
    "               directory)\n";
// "  --wait SECONDS" is 16 columns wide and would run past the column of the descriptions, so its
// description starts on a line of its own. The default of 0 repeats the one BoardRequestOf fills
// in.
constexpr std::string_view WaitOption =
    "  --wait SECONDS\n"
    "               while an editor or another command holds the board's lock,\n"
    "               wait up to SECONDS for it (default 0: refused at once)\n";
// Added for every command without a test, as the parser accepts these options everywhere. The
// usage line does not show them, so this is where a command's help names them.
constexpr std::string_view HelpOption =
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n";
// Shared by import and set, whose parsing ties --json to --dry-run. Restore has its own text: it
// takes neither --json nor --strict, and lists its changes in the manner of diff.
constexpr std::string_view EditOptions =
    "  --json       with --dry-run: the changes as one JSON array of objects\n"
    "               (forum, field, old, new), the summary on standard error\n"
    "  --dry-run    list the changes, one line each, and write nothing\n"
    "  --strict     refuse a change that adds an error to check's report\n";
// Serves import, set and restore. A wording that fits only one of them would be wrong in the help
// of the other two.
constexpr std::string_view EditExitStatus =
    "  0 saved (or nothing to change), 1 refused and nothing written, 2 the\n"
    "  board cannot be read or the command line is wrong\n";

// One row for each ToolCommand, found by its `command` and not by position. The order still shows:
// CommandSummary prints the rows as they stand, and ToolCommands promises the order of that list,
// so both tables should keep the same one. Some sentences repeat rules kept elsewhere, such as the
// fields that cannot be changed or are set one forum at a time, which RunSet reads from the field
// table; they do not follow it by themselves. A backslash to be shown is written twice.
constexpr Help Helps[] = {
    {ToolCommand::Check, "report what is wrong with the forum data file",
     "Reads every forum and reports, one line each, what would make the board\n"
     "misbehave (errors: a forum without a record, a path that does not exist or\n"
     "is malformed, a flag that is neither Y nor N, a number beyond its bound, an\n"
     "invalid subscription date, a message file name the editor cannot type, two\n"
     "forums writing one message base) and what is odd (warnings: records the\n"
     "board never shows, a size that is not a whole number of records, two forums\n"
     "of the same name, edits the editor kept in TMPFORUM.SAV or TMPFORUM.S01 ...\n"
     "that were never saved, with the copy's time, a path written with / instead\n"
     "of \\), then a summary. A text field of only blanks or NULs is unset. A\n"
     "path that does not exist names the host directory that was looked for.\n",
     "  --json       one JSON object with the findings as an array, for scripts\n"
     "               (a board that cannot be read: its reason as \"error\")\n"
     "  --quiet      the findings without the summary: nothing at all on a board\n"
     "               without findings (for cron: the exit status tells)\n",
     "  0 no errors (warnings allowed), 1 errors, 2 the board cannot be read or\n"
     "  the command line is wrong\n",
     "  quorbis check --board /srv/bbs/C/ORV\n"
     "  quorbis check --json --board /srv/bbs/C/ORV > orv-check.json\n"
     "  quorbis check --quiet --board /srv/bbs/C/ORV\n"},
    {ToolCommand::Export, "write every forum and field as CSV or JSON",
     "Writes every forum, one row each: a Number column, then every field by its\n"
     "name (ForumName, ForumDirPath, ..., KeepUploadsPrivate, ...). Texts are\n"
     "decoded from code page 437 to UTF-8 without their trailing blanks and NULs,\n"
     "flags are their stored letter, numbers signed decimals, dates as stored. CSV\n"
     "has a header row and opens in a spreadsheet; JSON is an array of objects.\n"
     "The board's own files are never written over.\n",
     "  --format csv|json  the format (default: CSV, or JSON for --output *.json)\n"
     "  --output FILE      write FILE, whole or not at all, instead of standard\n"
     "                     output (- is standard output; a pipe or device, and\n"
     "                     /dev/stdout or /dev/fd/N, are written into)\n",
     "  0 written, 2 the output cannot be written, the board cannot be read or\n"
     "  the command line is wrong\n",
     "  quorbis export --board /srv/bbs/C/ORV --output forums.csv\n"
     "  quorbis export --format json --board /srv/bbs/C/ORV | jq '.[].ForumName'\n"},
    {ToolCommand::Import, "change forums from a CSV or JSON file in the export's shape",
     "Reads FILE (- for standard input), CSV or JSON in the export's shape: any\n"
     "of its columns, Number required, rows in any order; forums and columns left\n"
     "out are untouched. A value that reads as the export wrote it is no change.\n"
     "A changed value is taken as if typed in the editor's dialog (letters in\n"
     "capitals) and checked by that field's rule; ForumName, DelExpMembers and\n"
     "DaysInSubscription cannot be changed. Every refusal is listed with its line,\n"
     "and then nothing is written. Otherwise the changes are saved as the editor\n"
     "saves, under the board's lock. What the changes add to check's report (two\n"
     "forums writing one message base, ...) is said first, as warning: lines on\n"
     "standard error, in a dry run too. A spreadsheet's CSV may be separated by\n"
     "semicolons when its header names the export's columns so; rows of empty\n"
     "cells and an empty last column are left out. Blanks around names, values\n"
     "and forum numbers are dropped. CSV is read in one pass, whatever its size;\n"
     "JSON is read whole, up to 256 MiB.\n",
     EditOptions, EditExitStatus,
     "  quorbis export --board /srv/bbs/C/ORV --output forums.csv\n"
     "  quorbis import forums.csv --dry-run --board /srv/bbs/C/ORV\n"
     "  quorbis import forums.csv --board /srv/bbs/C/ORV\n"},
    {ToolCommand::Set, "set fields of the forums of a selection",
     "Sets each FIELD (named as the export names it, in any case) to VALUE in\n"
     "every forum of SELECTION: a number (7), a list (1,5,9), a range (3-12) or\n"
     "all, each number in digits alone. Each value is taken as if typed in the\n"
     "editor's dialog and checked by the field's rule; a forum the board does not\n"
     "have, or any refused value, stops the command before anything is written.\n"
     "MessageFileName is set one forum at a time, as in the editor. Blanks around\n"
     "FIELD and VALUE are dropped; a name that is no field is answered with the\n"
     "names it may mean (quorbis fields lists them all). Saved as the editor\n"
     "saves, under the board's lock. What the change adds to check's report (two\n"
     "forums writing one message base, ...) is said first, as warning: lines on\n"
     "standard error, in a dry run too.\n",
     EditOptions, EditExitStatus,
     "  quorbis set 1-40 KeepUploadsPrivate=Y MaxMessageLines=400 --board /srv/bbs/C/ORV\n"
     "  quorbis set 12 'ForumDirPath=C:\\ORV\\MSGS\\PASCAL' --dry-run --board /srv/bbs/C/ORV\n"
     "  quorbis set all NetForum=N --strict --wait 60 --board /srv/bbs/C/ORV\n"},
    {ToolCommand::Diff, "compare forum data files and exports field by field",
     "Compares OLD and NEW, each a forum data file or an export (a name ending in\n"
     ".csv or .json, or a file that begins with the export's header), forum by\n"
     "forum, and prints each field that differs, as: forum 3 (New Users):\n"
     "KeepUploadsInForum N -> Y. Values are compared as the export writes them.\n"
     "Forums only one file holds, and bytes after the last whole record, are\n"
     "named too; fields only one export holds are not compared. The board's\n"
     "configuration and a file shorter than one record are refused.\n",
     "  --json       the changes as one JSON array of objects (forum, field, old,\n"
     "               new), for scripts\n",
     "  0 the files are equal, 1 they differ, 2 one cannot be read, is no forum\n"
     "  data file or export, or the command line is wrong\n",
     "  quorbis diff /srv/bbs/C/ORV/FORUM.B01 /srv/bbs/C/ORV/FORUM.DAT\n"
     "  quorbis diff forums.csv /srv/bbs/C/ORV/FORUM.DAT\n"
     "  quorbis diff --json forums.json /srv/bbs/C/ORV/FORUM.DAT | jq '.[].field'\n"},
    {ToolCommand::Restore, "put a backup or kept edits in place of the forum data file",
     "Puts backup N (1, the newest, by default; up to 9) of the forum data file,\n"
     "FORUM.B01 beside FORUM.DAT and so on, or with --file the file PATH (the\n"
     "edits the editor kept in TMPFORUM.SAV, or any forum data file), in its place\n"
     "with the editor's safe save, under the board's lock. The file it replaces is\n"
     "kept as a backup in its turn; a forum data file that is gone is made again,\n"
     "and one that holds that content already is left alone. A file that does\n"
     "not exist, is a pipe, empty or not a whole number of records is refused, and\n"
     "so is a backup that is a link. PATH is opened as any file named on the\n"
     "command line; a kept copy stays where it is. The restored file takes the\n"
     "time of the restore.\n",
     "  --file PATH  put the file PATH in place instead of a backup\n"
     "  --dry-run    list the changes as diff lists them, and write nothing\n"
     "  --list       list the backups: number, time, size and how many forums\n"
     "               differ from the forum data file; writes nothing\n",
     EditExitStatus,
     "  quorbis restore --board /srv/bbs/C/ORV\n"
     "  quorbis restore --list --board /srv/bbs/C/ORV\n"
     "  quorbis restore 2 --dry-run --board /srv/bbs/C/ORV\n"
     "  quorbis restore --file /srv/bbs/C/ORV/TMPFORUM.SAV --board /srv/bbs/C/ORV\n"},
    {ToolCommand::Fields, "list every field: its name, kind, values and place in the editor",
     "Lists every field of a forum record by the name that export, import and set\n"
     "use, with its kind (text, path, date, flag, integer), its width (an\n"
     "integer: its largest value), the values it takes, the field display and\n"
     "item letter that show it in the editor with the dialog's label, and whether\n"
     "set and import may change it (set changes MessageFileName one forum at a\n"
     "time).\n",
     "  --json       the same as an array of objects, for scripts\n",
     "  0 listed, 2 the command line is wrong or the list cannot be written\n",
     "  quorbis fields\n"
     "  quorbis fields --json | jq -r '.[] | select(.set == \"yes\") | .name'\n"},
};

// The reference points into the constant table, so it stays valid for the whole run and callers
// need not copy the row.
const Help& HelpOf(ToolCommand command) {
  for (const Help& help : Helps) {
    if (help.command == command) return help;
  }
  // Reached only by a command without a row, which would then show the help of check under its own
  // usage line. A new command therefore needs its row in Helps.
  return Helps[0];
}

}  // namespace

// The sections come out as usage, description, options, exit status and examples. For set the
// options run --board, then --json, --dry-run and --strict, then --wait, then help and version;
// for fields, which has neither the Board nor the Wait bit, only --json stands before the last
// two. The text ends with the newline of the examples, and RunTool writes it as it is.
std::string HelpText(ToolCommand command) {
  const Help& help = HelpOf(command);
  const CommandSyntax& syntax = SyntaxOf(command);
  // "Usage: " must stay seven characters long: UsageLine counts it into its 80 columns and indents
  // its continuation lines by as much. The description ends its own last line, so the newline
  // before "Options" makes a blank one.
  std::string text = "Usage: " + UsageLine(syntax) + "\n\n" + std::string(help.description) +
                     "\nOptions (before or after the other arguments; -- ends them):\n";
  // The syntax row decides, not the Help row: giving a command the Board bit is enough for this
  // paragraph to appear, and naming --board in its `options` as well would print it twice.
  if (syntax.options & static_cast<unsigned>(ToolOption::Board)) text += BoardOption;
  text += std::string(help.options);
  if (syntax.options & static_cast<unsigned>(ToolOption::Wait)) text += WaitOption;
  text += std::string(HelpOption);
  text += "\nExit status:\n" + std::string(help.exitStatus);
  text += "\nExamples:\n" + std::string(help.examples);
  return text;
}

// Gives each command its usage and, below it, its summary indented by six. The heading and any
// closing text are left to the caller.
std::string CommandSummary() {
  std::string text;
  for (const Help& help : Helps) {
    // The usage line was broken for a prefix of seven columns and gets two here, so it still fits:
    // import's first line ends at column 67 instead of 72. Its continuation lines keep their own
    // indent and are not moved by the two blanks.
    text +=
        "  " + UsageLine(SyntaxOf(help.command)) + "\n      " + std::string(help.summary) + "\n";
  }
  return text;
}

}  // namespace quorbis
