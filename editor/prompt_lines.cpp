/*
 * Draws prompts and messages at the cursor. PrintPrompt makes one pass over the text with a
 * running colour that brackets, separators and inner colons switch, so the prompts carry no colour
 * codes. ShowSubdirMissing chains the others: it clears the area, prints its message and waits,
 * the message's line end putting the wait prompt below it.
 */
#include "editor/prompt_lines.h"

#include "console/pc_palette.h"
#include "console/screen_primitives.h"

namespace quorbis {

namespace {

uint8_t OnBlack(int foreground) { return MakeAttribute(foreground, 0); }

}  // namespace

void PrintPrompt(Console& console, std::string_view text, PromptScheme scheme) {
  Screen& screen = console.screen();
  const bool cyanScheme = scheme == PromptScheme::Cyan;
  const bool yellowScheme = scheme == PromptScheme::Yellow;
  uint8_t colour = OnBlack(yellowScheme ? Yellow : cyanScheme ? LightCyan : LightGreen);
  // True from the start only in the Yellow scheme, so in Green a '-' before any bracket already
  // counts as a separator and turns the text after it light red.
  bool yellowPlain = yellowScheme;  // ordinary characters are currently yellow

  const size_t length = text.size();
  auto put = [&screen](char character, uint8_t attribute) {
    screen.SetAttribute(attribute);
    screen.Print(std::string_view(&character, 1));
  };
  for (size_t i = 1; i <= length; ++i) {
    const char character = text[i - 1];
    switch (character) {
      // In "Go : " the colon is character 4 of 5, so 4 + 1 < 5 fails and the running colour stays
      // as it is.
      case ':':
        // A colon at the very end ("... : ") is the prompt's own; one inside
        // the text separates a label from what follows it.
        if (i + 1 < length) {
          put(character, OnBlack(LightGrey));
          colour = OnBlack(Yellow);
          yellowPlain = true;
        } else {
          put(character, colour);
        }
        break;
      case '[':
        put(character, OnBlack(cyanScheme ? LightCyan : Yellow));
        colour = OnBlack(LightRed);
        yellowPlain = false;
        break;
      case ']':
        if (cyanScheme) {
          put(character, OnBlack(LightCyan));
          colour = OnBlack(LightCyan);
        } else {
          put(character, OnBlack(Yellow));
          colour = OnBlack(Yellow);
          yellowPlain = true;
        }
        break;
      case '-':
      case '/':
      case ',':
        // Between keys a separator is drawn like a bracket; in plain yellow
        // text it is an ordinary character.
        if (cyanScheme || !yellowPlain || i == 1) {
          // In "[0-999]" the dash turns yellow and 999 goes on in light red, while the dash of a
          // plain yellow "Re-Join" keeps the text's colour.
          put(character, OnBlack(cyanScheme ? LightCyan : Yellow));
          colour = OnBlack(LightRed);
          yellowPlain = false;
        } else {
          put(character, colour);
        }
        break;
      default: put(character, colour); break;
    }
  }
  // The last character may have been a bracket in its own colour; what is printed next takes the
  // running one.
  screen.SetAttribute(colour);
}

void ClearDialogueArea(Screen& screen) {
  screen.Locate(DialogueRow, 1);
  ClearToEndOfScreen(screen);
}

void ShowMessage(Console& console, std::string_view text) {
  Screen& screen = console.screen();
  screen.SetColour(LightMagenta, 0);
  screen.Print(text);
  screen.LineEnd();
}

void WaitAnyKey(Console& console) {
  PrintPrompt(console, "Press [Any Key] To Continue ", PromptScheme::Yellow);
  console.ReadKey();
}

void ShowSubdirMissing(Console& console) {
  ClearDialogueArea(console.screen());
  ShowMessage(console, "Subdirectory Does Not Exist.");
  WaitAnyKey(console);
}

}  // namespace quorbis
