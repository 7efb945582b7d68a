/*
 * Checks the constant tables behind the field editor: item letters run without gaps in each
 * display, and the edit items match the forum fields one to one, apart from ForumName.
 */
#include "editor/item_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>

namespace quorbis {
namespace {

TEST(ItemTable, EveryDisplayHasConsecutiveItemLettersFromA) {
  const char last[FieldDisplayCount] = {'P', 'G', 'G', 'B', 'B', 'B'};
  for (int display = 0; display < FieldDisplayCount; ++display) {
    EXPECT_EQ(LastItemLetter(display), last[display]);
    for (char item = 'A'; item <= last[display]; ++item) {
      EXPECT_NE(FindField(display, item), nullptr) << display << item;
    }
    EXPECT_EQ(FindField(display, last[display] + 1), nullptr);
  }
  EXPECT_FALSE(FindField(0, 'O')->changeable);
  EXPECT_FALSE(FindField(1, 'A')->changeable);
  // The displays hold 16 + 7 + 7 + 2 + 2 + 2 = 36 letters; without the two fixed fields checked
  // above, 34 remain.
  int changeable = 0;
  for (const ForumField& field : ForumFields) changeable += field.changeable;
  EXPECT_EQ(changeable, 34);
}

TEST(ItemTable, EveryFieldButTheNameIsOneItemWithAPromptWhenChangeable) {
  std::map<std::string_view, int> items;
  for (const EditItem& entry : EditItems) {
    ++items[entry.field->name];
    EXPECT_FALSE(entry.label.empty()) << entry.field->name;
    EXPECT_EQ(entry.valuePrompt.empty(), !entry.field->changeable) << entry.field->name;
    EXPECT_TRUE(entry.valuePrompt.empty() ||
                entry.valuePrompt.ends_with(", [Enter] = No Change : "))
        << entry.field->name;
  }
  for (const ForumField& field : ForumFields) {
    // Indexing the map yields 0 for a name no edit item used, so a forgotten field fails here.
    EXPECT_EQ(items[field.name], field.name == "ForumName" ? 0 : 1) << field.name;
  }
}

}  // namespace
}  // namespace quorbis
