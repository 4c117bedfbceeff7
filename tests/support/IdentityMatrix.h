#pragma once

// The identity transform as Q7Plugin's node calls take it: sixteen floats, row by row.
inline constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
