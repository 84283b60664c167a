// Texts in LIKE patterns: literal text, prefixes and search-mask wildcards.
#include <gtest/gtest.h>

#include "data/Zeb_SqlLike.h"

namespace {

TEST(SqlLike, PatternsOfLiteralTextAndSearchTexts)
{
    struct Case {
        const char *text, *literal, *prefix, *search;
    };
    // Each row gives a text with three expected results. The literal escapes %, _ and the
    // backslash with a backslash. The prefix is the literal plus %. In the search text ? becomes
    // _, a backslash is doubled, and % and _ remain wildcards. An empty text gives just % as its
    // prefix.
    for (const Case &c :
         {Case{"T-1", "T-1", "T-1%", "T-1"}, Case{"50%", "50\\%", "50\\%%", "50%"},
          Case{"A_B", "A\\_B", "A\\_B%", "A_B"}, Case{"C:\\Tee", "C:\\\\Tee", "C:\\\\Tee%", "C:\\\\Tee"},
          Case{"Te?", "Te?", "Te?%", "Te_"}, Case{"", "", "%", ""}}) {
        EXPECT_EQ(LikeLiteral(QString::fromLatin1(c.text)), QString::fromLatin1(c.literal)) << c.text;
        EXPECT_EQ(LikePrefix(QString::fromLatin1(c.text)), QString::fromLatin1(c.prefix)) << c.text;
        EXPECT_EQ(LikeSearchText(QString::fromLatin1(c.text)), QString::fromLatin1(c.search)) << c.text;
    }
}

} // namespace
