// Every entry of the help screen's table stands in the man page, under the
// section of its kind, as a tagged paragraph: the keys as its tag, the text as
// its first sentence.
#include "browser/help_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quorbis::testing {
namespace {

// The man page's escapes as they print.
std::string Unescaped(std::string_view text) {
  static const std::pair<std::string_view, std::string_view> escapes[] = {
      {"\\-", "-"}, {"\\e", "\\"}, {"\\(en", "\u2013"}, {"\\fB", ""}, {"\\fI", ""},
      {"\\fR", ""}, {"\\fP", ""},  {"\\&", ""},         {"\\ ", " "},
  };
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [escape, printed] : escapes) {
      if (text.substr(i).starts_with(escape)) {
        out += printed;
        i += escape.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// A line as it prints: the font macros' arguments (quoted ones kept whole)
// joined by blanks (.B, .I) or run together (.BR, .IR, ...), text as it is.
std::string Rendered(const std::string& line) {
  if (!line.starts_with('.')) return Unescaped(line);
  const size_t blank = line.find(' ');
  const std::string macro = line.substr(1, blank == std::string::npos ? blank : blank - 1);
  std::vector<std::string> arguments;
  for (size_t i = blank; i != std::string::npos && i < line.size();) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    const bool quoted = line[i] == '"';
    const size_t end = quoted ? line.find('"', i + 1) : line.find(' ', i);
    arguments.push_back(
        line.substr(i + (quoted ? 1 : 0),
                    (end == std::string::npos ? line.size() : end) - i - (quoted ? 1 : 0)));
    i = end == std::string::npos ? end : end + (quoted ? 1 : 0);
  }
  const bool alternating = macro.size() == 2 && macro.find_first_not_of("BIR") == std::string::npos;
  if (!alternating && macro != "B" && macro != "I") return "";
  std::string out;
  for (const std::string& argument : arguments) {
    if (!out.empty() && !alternating) out += ' ';
    out += Unescaped(argument);
  }
  return out;
}

// Each section's tagged paragraphs: tag -> body as printed, lines joined by blanks.
std::map<std::string, std::map<std::string, std::string>> TaggedParagraphs(std::istream& page) {
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::string section, line, tag;
  bool tagNext = false;
  while (std::getline(page, line)) {
    if (line.starts_with(".SH ")) {
      section = line.substr(4);
      tag.clear();
    } else if (line == ".TP") {
      tagNext = true;
    } else if (line.starts_with(".PP") || line.starts_with(".IP") || line.starts_with(".RS")) {
      tag.clear();
    } else if (tagNext) {
      tag = Rendered(line);
      sections[section][tag];
      tagNext = false;
    } else if (!tag.empty()) {
      std::string& body = sections[section][tag];
      body += (body.empty() ? "" : " ") + Rendered(line);
    }
  }
  return sections;
}

TEST(HelpText, EveryEntryStandsInTheManPage) {
  std::ifstream page(QUORBIS_MAN_PAGE);
  ASSERT_TRUE(page) << QUORBIS_MAN_PAGE;
  auto sections = TaggedParagraphs(page);
  for (const HelpEntry& entry : HelpEntries) {
    const std::string section =
        entry.section == HelpSection::Commands ? "COMMANDS" : "EDITING KEYS";
    const auto& paragraphs = sections[section];
    const auto found = paragraphs.find(std::string(entry.keys));
    if (found == paragraphs.end()) {
      ADD_FAILURE() << "the man page's " << section << " lacks " << entry.keys;
      continue;
    }
    EXPECT_TRUE(found->second.starts_with(std::string(entry.text) + "."))
        << entry.keys << ": '" << found->second << "' does not begin with '" << entry.text << ".'";
  }
}

TEST(HelpText, TheManPageReaderSeesTagsAndBodiesAsTheyPrint) {
  std::istringstream page(
      ".SH COMMANDS\n.TP\n.BI / TEXT\nFind it.\nMore\n.B \\-\n.TP\n"
      ".BR Home \", \" \"Ctrl\\-Q S\"\nStart.\n.PP\nNot a body.\n.SH OTHER\n.TP\n.B #\\-#\nX.\n");
  auto sections = TaggedParagraphs(page);
  EXPECT_EQ(sections["COMMANDS"], (std::map<std::string, std::string>{
                                      {"/TEXT", "Find it. More -"}, {"Home, Ctrl-Q S", "Start."}}));
  EXPECT_EQ(sections["OTHER"], (std::map<std::string, std::string>{{"#-#", "X."}}));
}

}  // namespace
}  // namespace quorbis::testing
