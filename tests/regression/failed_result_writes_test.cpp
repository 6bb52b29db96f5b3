#include <gtest/gtest.h>
TEST(FailedResultWrites, Placeholder) {}
