// quorbis fields: every field of a forum record as the tools name it, with
// what it holds and where the editor shows it, from the record layer's field
// table and the item table.
#include <string>

#include "record/item_table.h"
#include "tools/commands/commands.h"
#include "tools/formats/json_writer.h"

namespace quorbis {

namespace {

std::string_view KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text: return "text";
    case FieldKind::Path: return "path";
    case FieldKind::Date: return "date";
    case FieldKind::Flag: return "flag";
    case FieldKind::Integer: return "integer";
  }
  return "";
}

// The values a field takes, in a few words.
std::string ValuesOf(const ForumField& field) {
  const std::string width = std::to_string(field.changeable ? field.inputWidth : field.width);
  switch (field.kind) {
    case FieldKind::Flag: return "Y or N";
    case FieldKind::Integer:
      return field.changeable ? "0 to " + std::to_string(field.bound) : "a 16-bit number";
    case FieldKind::Date: return "a date MM/DD/YY, as 01/15/93";
    case FieldKind::Path: return "a DOS directory that exists, up to " + width + " characters";
    case FieldKind::Text: return "up to " + width + " characters";
  }
  return "";
}

// The width of a text, the largest value of an integer.
int WidthOrBound(const ForumField& field) {
  return field.kind == FieldKind::Integer ? (field.changeable ? field.bound : 32767) : field.width;
}

std::string_view SetRule(const ForumField& field) {
  return !field.changeable ? "no" : field.massEditable ? "yes" : "one forum at a time";
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void WriteJson(ToolContext& context) {
  std::string text;
  JsonWriter json(text);
  json.BeginArray();
  for (const ForumField& field : ForumFields) {
    const EditItem* item = FindItemOf(field);
    json.BeginObject();
    json.Key("name");
    json.String(field.name);
    json.Key("kind");
    json.String(KindName(field.kind));
    json.Key(field.kind == FieldKind::Integer ? "bound" : "width");
    json.Integer(WidthOrBound(field));
    json.Key("values");
    json.String(ValuesOf(field));
    json.Key("display");
    if (item != nullptr) {
      json.String(FieldDisplayNames[item->display]);
    } else {
      json.Null();
    }
    json.Key("item");
    if (item != nullptr) {
      json.String(std::string(1, item->item));
    } else {
      json.Null();
    }
    json.Key("label");
    if (item != nullptr) {
      json.String(item->label);
    } else {
      json.Null();
    }
    json.Key("set");
    json.String(SetRule(field));
    json.Key("import");
    json.String(field.changeable ? "yes" : "no");
    json.EndObject();
  }
  json.EndArray();
  context.out.Write(text);
}

}  // namespace

int RunFields(const ToolArguments& arguments, ToolContext& context) {
  if (arguments.json) {
    WriteJson(context);
    return ToolSuccess;
  }
  // Two lines a field: what it holds, then where the editor shows it and
  // who may change it.
  std::string text;
  for (const ForumField& field : ForumFields) {
    const EditItem* item = FindItemOf(field);
    text += Padded(std::string(field.name), 22) + Padded(std::string(KindName(field.kind)), 9) +
            ValuesOf(field) + "\n    ";
    if (item == nullptr) {
      text += "the list's name column";
    } else {
      text += std::string(FieldDisplayNames[item->display]) + " " + item->item + " \"" +
              std::string(item->label) + "\"";
    }
    text += "; set " + std::string(SetRule(field)) + ", import " +
            (field.changeable ? "yes" : "no") + "\n";
  }
  context.out.Write(text);
  return ToolSuccess;
}

}  // namespace quorbis
