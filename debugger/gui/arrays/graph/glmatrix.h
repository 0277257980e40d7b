#pragma once

// 4 x 4 float matrices in OpenGL's column-major order (element [col * 4 +
// row]), the layout glMultMatrixf takes. The 3-D view keeps its orientation
// in one and turns it with these.

#include <array>

typedef std::array<float, 16> GLMatrix;

// The identity.
GLMatrix identityMatrix();
// The rotation by `angle` degrees about the axis (x, y, z), as glRotatef
// builds it; the axis is normalised. An axis no longer than FLT_EPSILON
// gives the identity.
GLMatrix axisRotationMatrix(float x, float y, float z, float angle);
// The product a x b.
GLMatrix multiplyMatrix(const GLMatrix &a, const GLMatrix &b);
