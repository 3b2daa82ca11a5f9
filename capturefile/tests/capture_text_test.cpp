/*
 * Exercises TCaptureText, which collects lines and then enciphers them with a TCrypt. Its output
 * and final key must match what EncodeCaptureFile gives for the same list. After Encipher the text
 * is closed, so later appends or another Encipher throw std::logic_error. EncipherAlongside starts
 * a second thread that enciphers while appends go on. A later Encipher with the same TCrypt
 * finishes the work and must give the serial result, and the thread must end cleanly when the text
 * is destroyed or moved.
 */
#include "capturefile/capture_text.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capturefile/capture_codec.h"

using capturefile::TCaptureText;
using capturefile::TCrypt;

TEST(CaptureText, GrowsAndEnciphersLikeTheListEncoder) {
  // Enough rows to outgrow the first block many times over.
  std::vector<std::string> lines;
  TCaptureText text;
  for (int i = 0; i < 20000; ++i) {
    // Row lengths run 110 to 116 and the fill byte cycles through 90 printable characters; for
    // example, i = 8 gives 111 '(' characters.
    lines.push_back(std::string(110 + i % 7, static_cast<char>(' ' + i % 90)));
    text.AppendLine(lines.back());
  }
  text.AppendLine("");
  lines.push_back("");
  EXPECT_EQ(text.LineCount(), lines.size());
  EXPECT_EQ(text.Lines(), lines);

  TCrypt fromList;
  const std::string expected = capturefile::EncodeCaptureFile(lines, fromList);
  // Enciphering the moved-to object checks that the move carries the whole buffer.
  TCaptureText moved = std::move(text);
  TCrypt inPlace;
  moved.Encipher(inPlace);
  EXPECT_EQ(moved.Content(), expected);
  // Both paths must leave the key in the same state, not just produce equal bytes.
  EXPECT_EQ(inPlace.FKey, fromList.FKey);
  EXPECT_THROW(moved.AppendLine("late"), std::logic_error);
  EXPECT_THROW(moved.Encipher(inPlace), std::logic_error);
}

TEST(CaptureText, EmptyAndOneByte) {
  TCaptureText empty;
  TCrypt crypt;
  empty.Encipher(crypt);
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.Content(), "");
  // With no lines the key stays at its start value.
  EXPECT_EQ(crypt.FKey, TCrypt::kStartKey);

  TCaptureText blankLine;
  blankLine.AppendLine("");
  EXPECT_FALSE(blankLine.Empty());
  EXPECT_EQ(blankLine.Content(), "\r\n");
}

namespace {

// Rows as pages hold them: mostly blank, some with text, some overlong.
std::vector<std::string> PageRows(std::size_t count) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < count; ++i) {
    std::string row(110, ' ');
    // Text lands in rows 3, 10, 17 and so on.
    if (i % 7 == 3) row.replace(20, 12, "Pay to the o");
    // Rows 5, 102, 199 and so on get i % 50 extra stars; for example, row 102 becomes 112 bytes.
    if (i % 97 == 5) row += std::string(i % 50, '*');
    rows.push_back(std::move(row));
  }
  return rows;
}

// Gives the serial reference output and returns the final key through the out-parameter.
std::string SeriallyEnciphered(const std::vector<std::string>& rows, std::uint32_t& key) {
  TCaptureText text;
  for (const std::string& row : rows) text.AppendLine(row);
  TCrypt crypt;
  text.Encipher(crypt);
  key = crypt.FKey;
  return std::string(text.Content());
}

}  // namespace

TEST(CaptureText, EnciphersAlongsideTheAppendsAsItWouldAtTheEnd) {
  const struct {
    const char* name;
    std::size_t rows;
    std::size_t appendedBefore;  // rows appended before the second thread starts
  } cases[] = {
      {"no rows", 0, 0},
      {"one row", 1, 0},
      {"one row, appended before", 1, 1},
      {"less than one batch", 100, 0},
      {"many batches", 5000, 0},
      // Past the size from which the blank rows take the short way.
      {"many batches with the table", 40000, 0},
      {"many batches, the first ones before", 40000, 10000},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> rows = PageRows(c.rows);
    std::uint32_t serialKey = 0;
    const std::string serial = SeriallyEnciphered(rows, serialKey);

    TCaptureText text;
    TCrypt crypt;
    for (std::size_t i = 0; i < c.appendedBefore; ++i) text.AppendLine(rows[i]);
    text.EncipherAlongside(crypt);
    for (std::size_t i = c.appendedBefore; i < rows.size(); ++i) text.AppendLine(rows[i]);
    // Calling Encipher with the same TCrypt joins the thread started by EncipherAlongside.
    text.Encipher(crypt);
    EXPECT_EQ(text.Content(), serial) << c.name;
    EXPECT_EQ(crypt.FKey, serialKey) << c.name;
    EXPECT_EQ(text.LineCount(), rows.size()) << c.name;
  }
}

TEST(CaptureText, TheSecondThreadEndsWithTheTextWhereverItStands) {
  const std::vector<std::string> rows = PageRows(30000);
  std::uint32_t serialKey = 0;
  const std::string serial = SeriallyEnciphered(rows, serialKey);

  // Given up half way, as when making the rows fails: the thread goes with
  // the text, whether it is busy or waiting for lines.
  for (std::size_t given : {std::size_t{0}, std::size_t{10}, rows.size() / 2}) {
    TCrypt crypt;
    TCaptureText text;
    text.EncipherAlongside(crypt);
    for (std::size_t i = 0; i < given; ++i) text.AppendLine(rows[i]);
  }

  // Moved while the thread works, and moved over another that has one.
  TCrypt crypt;
  TCaptureText first;
  first.EncipherAlongside(crypt);
  for (std::size_t i = 0; i < rows.size() / 2; ++i) first.AppendLine(rows[i]);
  TCaptureText second = std::move(first);
  TCrypt otherCrypt;
  TCaptureText third;
  third.EncipherAlongside(otherCrypt);
  third.AppendLine("replaced");
  // This assignment replaces a text whose own thread is still running.
  third = std::move(second);
  for (std::size_t i = rows.size() / 2; i < rows.size(); ++i) third.AppendLine(rows[i]);

  EXPECT_THROW(third.EncipherAlongside(crypt), std::logic_error);
  // While a thread is bound to crypt, a second start or an Encipher with another TCrypt is
  // refused.
  EXPECT_THROW(third.Encipher(otherCrypt), std::logic_error);
  third.Encipher(crypt);
  EXPECT_EQ(third.Content(), serial);
  EXPECT_EQ(crypt.FKey, serialKey);
  EXPECT_THROW(third.AppendLine("late"), std::logic_error);
  EXPECT_THROW(third.EncipherAlongside(crypt), std::logic_error);
}
