/*
 * Checks the bilingual text table: each row sits at its own id, has both texts and well-formed
 * Vietnamese, and the ids looked up by number or by goods hold the expected words.
 */
#include <gtest/gtest.h>

#include <string>

#include "world/GoodsCatalog.h"
#include "world/Texts.h"

namespace {

bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    // The lead byte's top bits give how many continuation bytes follow: 0xE1 gives 2, while a
    // stray 0x80 to 0xBF matches no case and gives -1.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the string's end fails here, before the loop below reads past it.
    if (n < 0 || i + size_t(n) >= s.size()) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += size_t(n) + 1;
  }
  return true;
}

TEST(TextsTest, EveryRowHasBothLanguages) {
  auto table = world::TextTable();
  ASSERT_EQ(table->textLanguages.size(), size_t(world::TextId::kCount));
  int accented = 0;
  for (size_t i = 0; i < table->textLanguages.size(); ++i) {
    const TextLanguage& r = table->textLanguages[i];
    // The next test indexes rows by id, so position and id must agree.
    EXPECT_EQ(r.id, int32_t(i));
    EXPECT_FALSE(r.eng.empty()) << i;
    EXPECT_FALSE(r.vni.empty()) << i;
    EXPECT_TRUE(ValidUtf8(r.vni)) << i;
    for (unsigned char c : r.eng) EXPECT_LT(c, 0x80) << "row " << i << " English is plain ASCII";
    // These are lead bytes, which never occur as continuation bytes; a row counts once however
    // many accents it has.
    accented += r.vni.find_first_of("\xC3\xC4\xC5\xC6\xE1") != std::string::npos;
  }
  // Vietnamese is written with its diacritics, not as bare ASCII.
  EXPECT_GT(accented, int(table->textLanguages.size()) * 2 / 3);
}

TEST(TextsTest, IdsTheCodeUsesHoldTheirTexts) {
  auto t = world::TextTable();
  auto eng = [&](int32_t id) { return t->textLanguages.at(size_t(id)).eng; };
  auto vni = [&](int32_t id) { return t->textLanguages.at(size_t(id)).vni; };
  EXPECT_EQ(eng(34), "Free Spin");
  EXPECT_EQ(vni(34), "Lượt quay miễn phí");
  EXPECT_EQ(eng(35), "FREE");
  EXPECT_EQ(eng(42), "Level");
  EXPECT_EQ(vni(42), "Cấp");
  EXPECT_EQ(eng(43), "Locked");
  EXPECT_EQ(eng(55), "Income x2");
  EXPECT_EQ(eng(56), "Speed x2");
  EXPECT_EQ(vni(56), "Tốc độ x2");
  for (int32_t id = 1; id <= world::TextId::kProductCount; ++id) {
    const Goods* g = world::GoodsById(id);
    ASSERT_TRUE(g);
    EXPECT_EQ(eng(world::TextId::ProductTitle(id)), g->productName) << "goods " << id;
  }
  EXPECT_EQ(vni(world::TextId::ProductTitle(world::kCorn)), "Ngô");
  EXPECT_EQ(vni(world::TextId::ProductTitle(world::kJam)), "Mứt");
}

}  // namespace
