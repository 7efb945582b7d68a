/*
 * Turns a change of look into terminal bytes. The constructor sorts the attribute controls into
 * SGR parameters and text sent as it is; the colour controls follow on first use. Cost and Append
 * both start from ChangeOf and walk its result through Parts, so their folding rules must stay
 * alike for Cost to equal the number of bytes Append adds.
 */
#include "console/look_changes.h"

#include <utility>

#include "console/frame_writer.h"

namespace quorbis {

namespace {

constexpr std::string_view kCsi = "\x1b[";

bool IsParameters(std::string_view text) {
  for (char c : text) {
    if ((c < '0' || c > '9') && c != ';') return false;
  }
  return true;
}

}  // namespace

LookChanges::Part LookChanges::PartOf(std::string control) {
  std::string_view text = control;
  // ESC [ m fails the size test and stays raw, because an empty parameter joined into a longer
  // sequence would read as 0, a reset.
  if (text.size() > kCsi.size() + 1 && text.substr(0, kCsi.size()) == kCsi && text.back() == 'm') {
    std::string_view parameters = text.substr(kCsi.size(), text.size() - kCsi.size() - 1);
    if (IsParameters(parameters)) return {std::string(parameters), true};
  }
  return {std::move(control), false};
}

LookChanges::LookChanges(const TerminalControls& controls) : controls_(controls) {
  // Attributes-off folds into a combined sequence when it holds exactly one
  // control sequence, ESC [ m or ESC [ 0 m; what it sends around that is
  // kept around the combined sequence.
  const std::string& off = controls_.attributesOff;
  size_t csi = off.find(kCsi);
  if (csi != std::string::npos && off.find(kCsi, csi + 1) == std::string::npos) {
    size_t end = csi + kCsi.size();
    while (end < off.size() && IsParameters(std::string_view(&off[end], 1))) ++end;
    std::string_view parameters(off.data() + csi + kCsi.size(), end - csi - kCsi.size());
    if (end < off.size() && off[end] == 'm' && (parameters.empty() || parameters == "0")) {
      // For ESC ( B ESC [ m, csi is 3, so ESC ( B goes to resetBefore_ and resetAfter_ stays
      // empty.
      resetFolds_ = true;
      resetBefore_ = off.substr(0, csi);
      resetAfter_ = off.substr(end + 1);
    }
  }
  bold_ = PartOf(controls_.bold);
  blink_ = PartOf(controls_.blink);
  reverse_ = PartOf(controls_.reverse);
  // An empty control adds no bytes, so it does not prevent combining.
  auto folds = [](const Part& part) { return part.text.empty() || part.parameters; };
  combined_ = resetFolds_ && folds(bold_) && folds(blink_) && folds(reverse_);
}

const LookChanges::Part& LookChanges::Colour(const std::function<std::string(int)>& control,
                                             int colour, ColourParts& parts) {
  // The mask keeps the index within the 16 slots; the control itself gets the unmasked number.
  const size_t n = static_cast<size_t>(colour) & 15;
  if (!parts.formatted[n]) {
    parts.parts[n] = PartOf(control ? control(colour) : std::string());
    parts.formatted[n] = true;
  }
  return parts.parts[n];
}

LookChanges::Change LookChanges::ChangeOf(const Look* from, const Look& to) {
  Change change;
  change.reset = from == nullptr || (from->bold && !to.bold) || (from->blink && !to.blink) ||
                 (from->reverse && !to.reverse) ||
                 (to.foreground == Look::DefaultColour && from->foreground != to.foreground) ||
                 (to.background == Look::DefaultColour && from->background != to.background);
  // A reset also drops the colours: from bold 7 on 0 to plain 7 on 0, the base is the default
  // look, so both colours are sent again.
  const Look base = change.reset ? Look{} : *from;
  change.bold = to.bold && !base.bold;
  change.blink = to.blink && !base.blink;
  change.reverse = to.reverse && !base.reverse;
  if (to.foreground != base.foreground) change.foreground = to.foreground;
  if (to.background != base.background) change.background = to.background;
  return change;
}

template <typename Visit>
void LookChanges::Parts(const Change& change, Visit&& visit) {
  if (change.bold) visit(bold_);
  if (change.blink) visit(blink_);
  if (change.reverse) visit(reverse_);
  if (change.foreground >= 0) {
    visit(Colour(controls_.foreground, change.foreground, foregrounds_));
  }
  if (change.background >= 0) {
    visit(Colour(controls_.background, change.background, backgrounds_));
  }
}

// Counts without building the string: parameters 97 and 44 take 2 + 4 + 1 + 1 = 8 bytes, for ESC
// [, the digits, one semicolon and m.
size_t LookChanges::Cost(const Look* from, const Look& to) {
  const Change change = ChangeOf(from, to);
  size_t parameters = 0, parameterBytes = 0, raw = 0;
  Parts(change, [&](const Part& part) {
    if (part.parameters) {
      ++parameters;
      parameterBytes += part.size();
    } else {
      raw += part.size();
    }
  });
  // ESC [ p ; p ... m
  size_t sequence = parameters == 0 ? 0 : kCsi.size() + parameterBytes + parameters - 1 + 1;
  if (!change.reset) return raw + sequence;
  if (resetFolds_ && parameters > 0) {
    // ESC [ 0 ; p ... m, with what attributes-off sends around it
    return raw + resetBefore_.size() + sequence + 2 + resetAfter_.size();
  }
  return raw + controls_.attributesOff.size() + sequence;
}

void LookChanges::Append(const Look* from, const Look& to, std::string& out) {
  const Change change = ChangeOf(from, to);
  size_t parameters = 0;
  Parts(change, [&](const Part& part) { parameters += part.parameters; });
  // With no parameters to join, attributes-off goes out unchanged.
  const bool fold = change.reset && resetFolds_ && parameters > 0;
  if (change.reset && !fold) out += controls_.attributesOff;
  if (parameters > 0) {
    if (fold) out += resetBefore_;
    out += kCsi;
    // Parameters apply left to right, so the 0 must lead or it would undo those before it.
    if (fold) out += "0;";
    bool first = true;
    Parts(change, [&](const Part& part) {
      if (!part.parameters) return;
      if (!first) out += ';';
      out += part.text;
      first = false;
    });
    out += 'm';
    if (fold) out += resetAfter_;
  }
  // Raw controls come after the reset, which would otherwise switch them off again.
  Parts(change, [&](const Part& part) {
    if (!part.parameters) out += part.text;
  });
}

}  // namespace quorbis
