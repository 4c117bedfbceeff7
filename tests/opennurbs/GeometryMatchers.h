// Comparisons of geometry values for the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "opennurbs.h"

// Sets entry [i][j] from the j-th value of the i-th row list.
inline ON_Xform xformFromRows(std::initializer_list<std::initializer_list<double>> rows)
{
    ON_Xform x;
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (double v : row)
            x[i][j++] = v;
        ++i;
    }
    return x;
}

// Prints the four rows, each on a new indented line, for failure messages.
inline std::string describe(const ON_Xform& x)
{
    std::ostringstream s;
    for (int i = 0; i < 4; ++i)
        s << "\n  [" << x[i][0] << ", " << x[i][1] << ", " << x[i][2] << ", " << x[i][3] << "]";
    return s.str();
}

// The negated comparison also fails on NaN; the message names the first entry that differs.
inline ::testing::AssertionResult XformNear(const ON_Xform& actual, const ON_Xform& expected, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(actual[i][j] - expected[i][j]) <= tolerance))
                return ::testing::AssertionFailure()
                       << "entry [" << i << "][" << j << "] differs; actual:" << describe(actual)
                       << "\nexpected:" << describe(expected);
    return ::testing::AssertionSuccess();
}

// Works for any two types with x, y and z members, such as a double point against a float point;
// NaN fails because each comparison is false.
template <typename A, typename B>
::testing::AssertionResult TripleNear(const A& actual, const B& expected, double tolerance)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

inline double radians(double deg) { return ON_RadiansFromDegrees(deg); }
