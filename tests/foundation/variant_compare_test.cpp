// Equality of variants.
#include "QVKR_VariantCompare.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Kind and value must both agree: the integer 1 and the float 1.0 are different, with no
// conversion between them. Two nulls are equal, unlike in SQL, and so are two default variants.
TEST(Values, VariantsEqual) {
    EXPECT_FALSE(VariantsEqual(Variant::Integer(1), Variant::Float(1.0)));
    EXPECT_TRUE(VariantsEqual(Variant::OfKind(varNull), Variant::OfKind(varNull)));
    EXPECT_TRUE(VariantsEqual(Variant(), Variant()));
    EXPECT_TRUE(VariantsEqual(Variant::Integer(5), Variant::Integer(5)));
    EXPECT_FALSE(VariantsEqual(Variant::Integer(5), Variant::Integer(6)));
    EXPECT_TRUE(VariantsEqual(Variant::Wide(u"a"), Variant::Wide(u"a")));
    // Texts are compared with case.
    EXPECT_FALSE(VariantsEqual(Variant::Wide(u"a"), Variant::Wide(u"A")));
    EXPECT_TRUE(VariantsEqual(Variant::Ansi("x"), Variant::Ansi("x")));
    // The same text is equal in the default wide kind above, but under varUString two equal texts
    // compare as unequal.
    EXPECT_FALSE(VariantsEqual(Variant::Wide(u"a", varUString), Variant::Wide(u"a", varUString)));
    EXPECT_TRUE(VariantsEqual(Variant::Boolean(true), Variant::Boolean(true)));
}

}  // namespace
}  // namespace qv
