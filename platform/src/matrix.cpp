/*
 * Builds and combines 4x4 matrices for row vectors: the translation sits in the last row, and
 * transformPoint puts the point on the left of the matrix. The product from matrixMultiply(a, b)
 * therefore applies a first and b second.
 */
#include "platform/matrix.h"

#include <cmath>

namespace platform {

Matrix matrixIdentity()
{
    return Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

Matrix matrixScaling(float x, float y, float z)
{
    return Matrix{{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
}

Matrix matrixTranslation(float x, float y, float z)
{
    return Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

Matrix matrixRotationZ(float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    return Matrix{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

Matrix matrixMultiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

// Maps left to -1, right to 1, zNear to 0 and zFar to 1. With left 0 and right 800, x = 800 gives
// 800 * 2/800 - 1 = 1. The bounds of each pair must differ, since their difference is a divisor.
Matrix matrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear,
                              float zFar)
{
    Matrix r = matrixIdentity();
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 1.0f / (zFar - zNear);
    r.m[3][0] = (left + right) / (left - right);
    r.m[3][1] = (top + bottom) / (bottom - top);
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

void transformPoint(const Matrix& m, float x, float y, float z, float out[4])
{
    for (int j = 0; j < 4; ++j)
        out[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
}

} // namespace platform
