// The bytes that change the terminal's look (colours and video attributes)
// from one to another.
//
// Where the terminal's description shows that its colour and attribute
// controls are ECMA-48 SGR sequences (ESC [ parameters m), one change is one
// such sequence with the parameters of every part that changes
// (ESC [ 97 ; 44 m instead of ESC [ 97 m ESC [ 44 m). A control that is not
// such a sequence is sent as the description gives it. The controls are
// formatted once, on first use.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "console/pc_colours.h"

namespace quorbis {

struct TerminalControls;

class LookChanges {
 public:
  explicit LookChanges(const TerminalControls& controls);

  // Attributes-off and the attribute controls are SGR sequences that can be
  // combined (the colour controls are looked at colour by colour).
  bool combined() const { return combined_; }

  // The bytes that make the terminal show `to`, from `from` (nullptr: the
  // terminal's look is unknown). Attributes are only turned off by an
  // attributes-off, which is also the only way back to a default colour.
  void Append(const Look* from, const Look& to, std::string& out);
  size_t Cost(const Look* from, const Look& to);

 private:
  // What a change consists of.
  struct Change {
    bool reset = false;
    bool bold = false, blink = false, reverse = false;
    int foreground = -1, background = -1;  // -1: unchanged
  };
  static Change ChangeOf(const Look* from, const Look& to);
  // A control as its SGR parameters, or as it is.
  struct Part {
    std::string text;
    bool parameters = false;  // `text` is the parameters of an SGR sequence
    size_t size() const { return text.size(); }
  };
  static Part PartOf(std::string control);
  // The colour controls, formatted on first use.
  struct ColourParts {
    std::array<Part, 16> parts;
    std::array<bool, 16> formatted{};
  };
  const Part& Colour(const std::function<std::string(int)>& control, int colour,
                     ColourParts& parts);
  // Walks the parts of a change: `parameter` for each SGR parameter list,
  // `raw` for each control sent as it is (after the SGR sequence).
  template <typename Visit>
  void Parts(const Change& change, Visit&& visit);

  const TerminalControls& controls_;
  bool combined_ = false;
  // Attributes-off as an SGR sequence, with what it sends around it (a
  // character set choice, for example); `resetFolds_` false: sent as it is.
  bool resetFolds_ = false;
  std::string resetBefore_, resetAfter_;
  Part bold_, blink_, reverse_;
  ColourParts foregrounds_, backgrounds_;
};

}  // namespace quorbis
