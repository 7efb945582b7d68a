// The program's input fields: what each admits and how it ends. Every one is
// edited from its first cell, pads with blanks, upper-cases typed letters,
// never beeps and knows no special exits.
#pragma once

#include "console/line_editor.h"

namespace quorbis {

// The command line under the list: the 70th character ends it, and TAB
// switches the field display.
inline constexpr FieldOptions CommandLineField{.width = 70,
                                               .classMask = ClassLetter | ClassDigit | ClassSymbol,
                                               .upperCase = true,
                                               .autoExit = true,
                                               .tabExit = true,
                                               .padChar = ' ',
                                               .startPosition = 1};

// The Y/N questions at the end, holding "N": a letter typed over it ends the
// question at once.
inline constexpr FieldOptions YesNoField{.width = 2,
                                         .classMask = ClassLetter,
                                         .upperCase = true,
                                         .autoExit = true,
                                         .padChar = ' ',
                                         .startPosition = 1};

// The edit dialog's item letter, holding a blank.
inline constexpr FieldOptions ItemLetterField{
    .width = 2, .classMask = ClassLetter, .upperCase = true, .padChar = ' ', .startPosition = 1};

// The edit dialog's new value, as wide as the field's input and with its
// class mask; it starts full of blanks.
constexpr FieldOptions ValueField(int width, int classMask) {
  return {.width = width,
          .classMask = classMask,
          .upperCase = true,
          .padChar = ' ',
          .startPosition = 1};
}

}  // namespace quorbis
