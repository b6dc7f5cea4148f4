// "＃ランダム", "＃切り直し", "＃マシンチェック" and "＃文字変数代入",
// in-process: the values they store and the reports they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/crt.h"
#include "support/game_fixture.h"
#include "vars/vars_fixture.h"
#include "vars/variables.h"

namespace {

using kbtest::Report;
using kbtest::Sjis;
using Reports = std::vector<Report>;

// The run-time generator written out again: the numbers must be its own.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : state_(seed) {}
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_;
};

class RandomNumbers : public kbtest::VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    ASSERT_EQ(Run("＃変数宣言\nＲ\nカード［52］\n配列［5］\n\n＃変数宣言文字\n名前\n歳名\n\n"), Reports{});
  }
  int Element(const std::string& array, int i) { return Value(array + ":" + std::to_string(i) + ":"); }
};

TEST_F(RandomNumbers, DrawsFollowTheGeneratorForAFixedSeed) {
  const struct Case {
    const char* line;
    int maximum;
    int draws;
  } cases[] = {{"6", 6, 20}, {"1", 1, 5}, {"１００", 100, 10}, {"2＊3", 6, 5}, {"100000", 100000, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    kb::CrtSeed(1234);
    Generator expected(1234);
    for (int i = 0; i < c.draws; ++i) {
      ASSERT_EQ(Run(std::string("＃ランダム\nＲ\n") + c.line + "\n"), Reports{});
      EXPECT_EQ(Value("Ｒ"), expected.Next() % c.maximum + 1);
    }
  }
}

TEST_F(RandomNumbers, RandomReports) {
  const struct Case {
    std::string scenario;
    Reports reports;
    int stored;  // R afterwards (it holds 9 before)
  } cases[] = {
      {"＃ランダム\nＲ\n0\n", {{"乱数の最大値は１以上にしてください", "0"}}, 1},
      {"＃ランダム\nＲ\n－5\n", {{"乱数の最大値は１以上にしてください", "－5"}}, 1},
      // A failure leaves the counter on the line it stopped at: the next
      // argument line then runs as a line of its own.
      {"＃ランダム\n\n6\n", {{"＃ランダムで使用する", "「変数」が指定されていません"}, {"シナリオ上のミスです。", "6"}}, 9},
      {"＃ランダム\nＱ\n6\n", {{"該当する変数が宣言されていません", "Ｑ"}, {"シナリオ上のミスです。", "6"}}, 9},
      {"＃ランダム\nＲ\n\n", {{"＃ランダムで使用する", "「最大数」が指定されていません"}}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    ASSERT_EQ(Run("Ｒ＝9\n"), Reports{});
    EXPECT_EQ(Run(c.scenario), c.reports);
    EXPECT_EQ(Value("Ｒ"), c.stored);
  }
}

TEST_F(RandomNumbers, ShuffleDealsThePoolAsTheGeneratorSays) {
  kb::CrtSeed(99);
  Generator g(99);
  ASSERT_EQ(Run("配列［0］＝77\n＃切り直し\n配列［5］\n"), Reports{});
  // Elements 5 down to 1 take the pool entry the generator picks.
  std::vector<int> pool = {1, 2, 3, 4, 5};
  for (int element = 5; element >= 1; --element) {
    const int pick = g.Next() % static_cast<int>(pool.size());
    EXPECT_EQ(Element("配列", element), pool[static_cast<std::size_t>(pick)]);
    pool.erase(pool.begin() + pick);
  }
  EXPECT_EQ(Element("配列", 0), 77);

  ASSERT_EQ(Run("＃切り直し\nカード［52］\n"), Reports{});
  std::vector<int> cards;
  for (int i = 1; i <= 52; ++i) cards.push_back(Element("カード", i));
  std::sort(cards.begin(), cards.end());
  std::vector<int> all(52);
  std::iota(all.begin(), all.end(), 1);
  EXPECT_EQ(cards, all);

  ASSERT_EQ(Run("＃切り直し\n配列［1］\n"), Reports{});
  EXPECT_EQ(Element("配列", 1), 1);
}

TEST_F(RandomNumbers, ShuffleReports) {
  const struct Case {
    std::string line;
    Reports reports;
  } cases[] = {
      {"配列［0］", {{"変数の配列が異常です", "配列［0］"}}},
      {"配列", {{"変数の配列が異常です", "配列"}}},
      {"配列［6］", {{"該当する変数が宣言されていません", "配列:6:"}}},
      {"無い［3］", {{"該当する変数が宣言されていません", "無い:3:"}}},
      // The subscript's own page is painted over by the second one.
      {"配列［X］", {{"変数の配列が異常です", "配列［X］"}}},
      {"", {{"＃切り直しで使用する", "「変数」が指定されていません"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Run("＃切り直し\n" + c.line + "\n"), c.reports);
  }
}

TEST_F(RandomNumbers, MachineCheckStoresTheAverageOfFivePasses) {
  ASSERT_EQ(Run("Ｒ＝9\n＃マシンチェック\nＲ\n"), Reports{});
  EXPECT_EQ(Value("Ｒ"), 0);  // the virtual clock does not move while drawing
  EXPECT_EQ(Run("＃マシンチェック\n\n"), (Reports{{"スペックを代入する変数を指定してください", ""}}));
  EXPECT_EQ(Run("＃マシンチェック\nＱ\n"), (Reports{{"該当する変数が宣言されていません", "Ｑ"}}));
}

TEST_F(RandomNumbers, StringAssignmentExpandsReferences) {
  ASSERT_EQ(Run("＃変数宣言\n歳\n\n"), Reports{});
  kb::SetStringValue(StringSlot("名前"), Sjis("太郎"));
  ASSERT_EQ(Run("歳＝12\n＃文字変数代入\n歳名\n”（名前）”は＃（歳＋1）＃歳\n"), Reports{});
  EXPECT_EQ(kb::stringVariables.values[static_cast<std::size_t>(StringSlot("歳名"))].view(), Sjis("太郎は13歳"));

  // Longer than a value holds: cut on a character boundary.  101 bytes
  // and 太郎 make 105; the 104th byte is the first half of 郎.
  kb::SetStringValue(StringSlot("名前"), Sjis(kbtest::Repeat("あ", 50) + "a"));
  ASSERT_EQ(Run("＃文字変数代入\n歳名\n”（名前）”太郎\n"), Reports{});
  EXPECT_EQ(kb::stringVariables.values[static_cast<std::size_t>(StringSlot("歳名"))].view(),
            Sjis(kbtest::Repeat("あ", 50) + "a太"));

  const struct Case {
    std::string scenario;
    Reports reports;
  } cases[] = {
      {"＃文字変数代入\n\nx\n", {{"＃文字変数代入の文字変数が", "指定されていません"}, {"シナリオ上のミスです。", "x"}}},
      {"＃文字変数代入\n無い\nx\n", {{"該当する変数（文字）が宣言されていません", "無い"}, {"シナリオ上のミスです。", "x"}}},
      {"＃文字変数代入\n歳名\n\n", {{"「＃文字変数代入」の", "代入する文字が指定されていません"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    EXPECT_EQ(Run(c.scenario), c.reports);
  }
}

}  // namespace
