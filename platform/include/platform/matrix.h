#pragma once

namespace platform {

// A 4x4 single-precision matrix for row vectors: a point p transforms as p * M, and
// multiply(a, b) applies a first, then b. Stored row by row (m[row][column]).
struct Matrix {
    float m[4][4];
};

Matrix matrixIdentity();
Matrix matrixScaling(float x, float y, float z);
Matrix matrixTranslation(float x, float y, float z);
// Counter-clockwise in a y-up frame by angle radians.
Matrix matrixRotationZ(float angle);
Matrix matrixMultiply(const Matrix& a, const Matrix& b);
// Left-handed orthographic projection of the box [left, right] x [bottom, top] x [zNear, zFar]
// onto x, y in [-1, 1] and z in [0, 1].
Matrix matrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear,
                              float zFar);

// (x, y, z, 1) * m.
void transformPoint(const Matrix& m, float x, float y, float z, float out[4]);

} // namespace platform
