/*
 * Checks that an error raised in one step is held while later steps still run, gives way to a
 * newer error and goes with clear().
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

TEST(ErroriIgnorati, LaterStepRunsAndLastErrorStays)
{
    ErroriIgnorati err;
    int steps = 0;
    err([&] { ++steps; sollevaErrore(ErrNum::Overflow); });
    EXPECT_TRUE(err.pending());
    err([&] { ++steps; });
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(err.numero(), ErrNum::Overflow) << "a good step does not clear the error";
    err([&] { throw VbError(3022, QStringLiteral("dup")); });
    EXPECT_EQ(err.numero(), 3022);
    err.clear();
    EXPECT_FALSE(err.pending());
}
