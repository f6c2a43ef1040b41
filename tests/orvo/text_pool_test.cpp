// Interned texts: one address per text, kept while the pool grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "orvo/scene/text_pool.hpp"

using orvo::scene::TextPool;

TEST(TextPool, EqualTextsShareOneAddressThatOutlivesTheTableGrowing)
{
    TextPool pool;
    // Enough texts for the table to grow several times, with near neighbours among them.
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i)
        texts.push_back("Null_" + std::to_string(i));
    texts.push_back(std::string(300, 'x'));
    texts.push_back(std::string(299, 'x'));
    texts.push_back(std::string("a\0b", 3));
    texts.push_back(std::string("a\0c", 3));
    texts.push_back("a");
    std::vector<const char *> first;
    for (const std::string &text : texts)
        first.push_back(pool.intern(text));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(pool.intern(texts[i]), first[i]) << i;
        ASSERT_EQ(std::memcmp(first[i], texts[i].data(), texts[i].size()), 0) << i;
        ASSERT_EQ(first[i][texts[i].size()], '\0') << i;
    }
    // Different texts, different addresses, however alike.
    std::vector<const char *> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_STREQ(pool.intern(""), "");
    EXPECT_EQ(pool.intern(std::string()), pool.intern(""));
}

TEST(TextPool, KeptTextsStayAsTheyWereBesideInternedOnes)
{
    TextPool pool;
    const char *kept = pool.keep("Key");
    const char *interned = pool.intern("Key");
    // A kept copy is not the shared one, and taking it leaves sharing as it was.
    EXPECT_NE(kept, interned);
    EXPECT_EQ(pool.intern("Key"), interned);
    for (int i = 0; i < 3000; ++i)
        pool.keep("Null_" + std::to_string(i));
    EXPECT_STREQ(kept, "Key");
    EXPECT_EQ(pool.keep(""), pool.intern(""));
}
