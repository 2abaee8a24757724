#include <gtest/gtest.h>
TEST(Flow, Placeholder) { SUCCEED(); }
