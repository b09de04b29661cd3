/*
 * Exercises an optional text type and a chunked list through their public operations. Each sample
 * text is copied, moved, emplaced again and reset in turn, so every step relies on the state the
 * one before left. The list test records addresses while it appends and checks them once the list
 * is full, then uses a second list with equal entries to test comparison.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "vendra/chunked_list.h"
#include "vendra/optional_text.h"

namespace vendra {
namespace {

// Texts on both sides of the 15 bytes kept inside, the empty one among them.
const std::vector<std::string> kTexts = {"",
                                         "5",
                                         "03.04.24",
                                         "fifteen bytes!!",
                                         "sixteen bytes!!!",
                                         std::string(1000, 'x') + "\xC3\xB8"};

TEST(OptionalTextTest, KeepsEveryTextWholeThroughCopiesAndMoves) {
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.size());
    OptionalText made(text);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(*made, text);

    OptionalText copied(made);
    // Starts with a text longer than 15 bytes, so the assignment has to replace a heap-held text
    // with both short and long ones.
    OptionalText assigned = "something else entirely, on the heap";
    assigned = copied;
    OptionalText moved(std::move(copied));
    EXPECT_FALSE(copied.has_value());  // NOLINT(bugprone-use-after-move): moved-from is absent
    OptionalText move_assigned;
    move_assigned = std::move(moved);
    // The text reached move_assigned by a copy, a move construction and a move assignment; made
    // and assigned must be unaffected by those moves.
    for (const OptionalText* result : {&made, &assigned, &move_assigned}) {
      EXPECT_EQ(*result, made);
      EXPECT_EQ(**result, text);
    }

    made.emplace(*made);  // from its own text
    EXPECT_EQ(*made, text);
    made.emplace("other");
    EXPECT_EQ(*made, "other");
    EXPECT_EQ(*assigned, text);  // a copy owns its text
    made.reset();
    EXPECT_EQ(made, std::nullopt);
    EXPECT_EQ(made.value_or("absent"), "absent");
  }
}

TEST(OptionalTextTest, AbsentIsNeitherEmptyNorAnyText) {
  const OptionalText absent;
  EXPECT_FALSE(absent);
  // Reading an absent text gives an empty one, so only the presence check or a comparison tells
  // the two apart.
  EXPECT_EQ(*absent, "");
  EXPECT_NE(absent, OptionalText(""));
  EXPECT_EQ(absent, OptionalText(std::nullopt));
  // Equal in length and differing only in the 16th byte, so the comparison must cover the whole
  // text. The next pair differs only in length.
  EXPECT_NE(OptionalText("sixteen bytes!!!"), OptionalText("sixteen bytes!!?"));
  EXPECT_NE(OptionalText("a"), OptionalText("ab"));
}

static_assert(std::random_access_iterator<ChunkedList<int>::iterator>);
static_assert(std::random_access_iterator<ChunkedList<int>::const_iterator>);

TEST(ChunkedListTest, EntriesStayWhereTheyWereAddedAndReadBackInOrder) {
  ChunkedList<std::string, 4> list;
  std::vector<const std::string*> places;
  // Eleven entries pass two multiples of 4 and stop short of the third; addresses taken early must
  // survive the later growth.
  for (int i = 0; i < 11; ++i) places.push_back(&list.emplace_back(std::to_string(i)));
  ASSERT_EQ(list.size(), 11U);
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(&list[i], places[i]) << i;
    EXPECT_EQ(list[i], std::to_string(i));
  }
  EXPECT_EQ(list.front(), "0");
  EXPECT_EQ(list.back(), "10");
  const std::vector<std::string> read(list.begin(), list.end());
  EXPECT_EQ(read,
            (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(list.end() - list.begin(), 11);

  const ChunkedList<std::string, 4> same = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  EXPECT_EQ(list, same);
  // The sizes stay equal, so the inequality has to come from comparing entries.
  list.back() = "ten";
  EXPECT_NE(list, same);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
}

}  // namespace
}  // namespace vendra
