#include "core/Zeb_TraceFilter.h"

#include <gtest/gtest.h>

struct FilterCase {
    const char *filter;
    const char *line;
    bool passes;
};

TEST(TraceFilter, GroupsTermsAndNegation)
{
    const FilterCase cases[] = {
        {"", "alles", true},
        {"A | !B, C", "xa c", true}, // contains A, and C
        {"A | !B, C", "x c", true},  // no B, and C
        {"A | !B, C", "b c", false}, // neither A nor "no B"
        {"A | !B, C", "a b", false}, // no C
        {"!B | A & C", "c", true},   // negation first in its group
        {"C & A | !B", "cb", false}, // negation last in its group
        {"A & B", "ab", true},
        {"A & B", "a", false},
        {"A,B", "b a", true},
        {"a", "trace ABC", true}, // compared in capitals
        {" A ,, | ", "xa", true}, // empty groups and terms ask nothing
        {"!", "x", true},
        {"!ERROR", "[ERROR] x", false},
    };
    for (const FilterCase &c : cases)
        EXPECT_EQ(TraceLinePasses(QString::fromUtf8(c.line), QString::fromUtf8(c.filter)), c.passes)
            << c.filter << " / " << c.line;
}

TEST(TraceFilter, TypedWordsBecomeOperators)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a or b", "A | B"},
        {"a and not b", "A &  !B"},
        {"not b", " !B"},
        {"cannot x", "CANNOT X"},
        {"notfall or x", "NOTFALL | X"},
        {"a,NOT b", "A, !B"},
        {"", ""},
    };
    for (const auto &[typed, filter] : cases)
        EXPECT_EQ(NormalizeTraceFilter(QString::fromUtf8(typed)), QString::fromUtf8(filter)) << typed;
    // And the normalised filter works as the words say.
    const QString filter = NormalizeTraceFilter(QStringLiteral("sql or cmd and not debug"));
    EXPECT_TRUE(TraceLinePasses(QStringLiteral("[CMD] x"), filter));
    EXPECT_FALSE(TraceLinePasses(QStringLiteral("[CMD] DEBUG x"), filter));
    EXPECT_FALSE(TraceLinePasses(QStringLiteral("[INFO] x"), filter));
}
